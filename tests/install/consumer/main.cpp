/*
 * Links against the installed d88reader: opens the one named file and selects image 0, exiting 1
 * otherwise, then prints the disk name and three numbers the reader reports.
 */
#include <d88reader/d88_reader.h>

#include <cstdio>

int main(int argc, char* argv[]) {
  static d88::D88Reader reader;
  if (argc != 2 || !reader.Open(argv[1]) || !reader.SelectImage(0)) return 1;
  uint8_t ids[64];
  d88::D88Chunk chunks[97];
  d88::D88RunMap map{};
  map.chunks = chunks;
  map.capacity = 97;
  reader.LocateSectors(19, 9, 1, 1, 1, 96 * 256, map);
  std::printf("%s %d %d %d\n", reader.GetDiskName(),
              reader.ReadSectorIds(0, ids, 64), map.total,
              reader.TableEntries());
  return 0;
}
