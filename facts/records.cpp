#include "records.h"

namespace d88 {

int64_t SectorLength(int32_t n) {
  // Past N 9 no data size field can reach the length, which is all that
  // matters; the shift stays defined.
  return n <= 16 ? int64_t{128} << n : int64_t{128} << 16;
}

bool IsDeleted(const D88RecordHeader& record) {
  return record.DeletedMark() == kDeletedMark ||
         record.Status() == kStatusDeletedData;
}

bool IsMarked(const D88RecordHeader& record) {
  return IsDeleted(record) || record.Status() != kStatusOk;
}

}  // namespace d88
