// dbprobe: tests a connection to one SQL Server with integrated login.
#include <iostream>

#include "platform/process.h"
#include "probe/probe.h"

int main(int argc, char** argv) { return probe::run(platform::arguments(argc, argv), std::cerr); }
