// dbprobe: tests a connection to one SQL Server with integrated login, or
// with -config to every configured server.
#include <iostream>
#include <string>
#include <vector>

#include "probe/probe.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return probe::run(args, std::cout, std::cerr);
}
