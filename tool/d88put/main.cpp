/*
 * Starts translating messages, then runs d88put and returns its exit code.
 */
#include "d88put.h"
#include "translator.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

int main(int argc, char* argv[]) {
  StartTranslating();
  return RunD88Put(argc, argv);
}
