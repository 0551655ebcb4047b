#include "flow/main_sequence.h"

int RunProgram() {
  return 0;
}
