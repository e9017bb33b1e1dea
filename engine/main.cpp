// Program entry of ZOLKtoPDS.
// Until the conversion engine is built, the program only reports that it cannot convert yet.
#include <cstdio>

int main() {
  std::printf("ZOLKtoPDS: this build has no conversion engine yet.\n");
  return 0;
}
