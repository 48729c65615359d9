// What one record header says about its sector, as the listing and the
// account of the cuts both read it.
#ifndef D88CUT_FACTS_RECORDS_H_
#define D88CUT_FACTS_RECORDS_H_

#include <cstdint>

#include "d88reader/d88_reader.h"

namespace d88 {

// 128 << n, the data a sector of size code `n` holds; more than any data
// size field can hold (65,536) for n of 10 or more.
int64_t SectorLength(int32_t n);

// A sector whose record says the drive did not read it cleanly (status
// other than ok), or that carries a deleted-data mark.
bool IsMarked(const D88RecordHeader& record);
bool IsDeleted(const D88RecordHeader& record);

}  // namespace d88

#endif  // D88CUT_FACTS_RECORDS_H_
