/*
 * Calls the shared object's function from outside it and exits with 0 only if a complete attribute
 * gives no diagnostics and one without a value exactly one.
 */
#include <cstdio>

int hclPluginDiagnostics(const char* text);

int main() {
  const int good = hclPluginDiagnostics("a = 1\n");
  const int bad = hclPluginDiagnostics("a = \n");
  std::printf("%d %d\n", good, bad);
  return good == 0 && bad == 1 ? 0 : 1;
}
