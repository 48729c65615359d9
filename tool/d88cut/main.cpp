/*
 * Passes the command line to RunD88Cut and returns its exit code.
 */
#include "d88cut.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

int main(int argc, char* argv[]) { return RunD88Cut(argc, argv); }
