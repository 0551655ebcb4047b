// kavorin: lists the entries of a Computrac/MetaStock data directory.
#include "flow/main_sequence.h"

int main() {
  return RunProgram();
}
