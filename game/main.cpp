#include "console/Console.h"
#include "game/Menu.h"

int main() {
  console::AttachStandard();
  return RunKivo();
}
