#include "d88put.h"
#include "translator.h"

int main(int argc, char* argv[]) {
  StartTranslating();
  return RunD88Put(argc, argv);
}
