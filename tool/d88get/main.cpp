/*
 * Calls StartTranslating, then returns RunD88Get's exit code.
 */
#include "d88get.h"
#include "translator.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

int main(int argc, char* argv[]) {
  StartTranslating();
  return RunD88Get(argc, argv);
}
