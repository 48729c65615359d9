#include "d88put.h"

int main(int argc, char* argv[]) { return RunD88Put(argc, argv); }
