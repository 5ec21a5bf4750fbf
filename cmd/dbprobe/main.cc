// dbprobe: tests a connection to one SQL Server with integrated login, or
// with -config to every configured server.
#include <iostream>

#include "platform/console.h"
#include "platform/process.h"
#include "probe/probe.h"

int main(int argc, char** argv) {
  return probe::run(platform::arguments(argc, argv), platform::plainStdout(), std::cerr);
}
