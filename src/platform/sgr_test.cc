/*
 * Feeds byte pieces through one SgrTranslator per case and compares a flat text picture of the
 * result with the wanted string. A run prints as a hex tag followed by its text, each piece closes
 * with a bar, and a last tag shows the attributes left at the end. The bars make visible which
 * call gave out which text, so a sequence held back from one piece to the next can be told from
 * one handled at once.
 */
#include "platform/sgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform {
namespace {

// Runs shown as "{attributes in hex}text", one after the other; the pieces
// are fed in order to one translator.
std::string render(ConsoleAttributes initial, const std::vector<std::string>& pieces) {
  SgrTranslator sgr(initial);
  std::string out;
  for (const auto& piece : pieces) {
    for (const auto& run : sgr.feed(piece)) {
      char tag[16];
      std::snprintf(tag, sizeof tag, "{%02x}", static_cast<unsigned>(run.attributes));
      out += tag;
      out += run.text;
    }
    out += "|";
  }
  char tag[16];
  std::snprintf(tag, sizeof tag, "{%02x}", static_cast<unsigned>(sgr.attributes()));
  return out + tag;
}

TEST(SgrTranslator, TurnsSequencesIntoRuns) {
  struct Case {
    const char* what;
    ConsoleAttributes initial;
    std::vector<std::string> pieces;
    std::string want;
  };
  // Starting from 0x1F, colour 31 replaces only the low four bits and gives 0x14; parameter 0 then
  // brings back 0x1F.
  const Case cases[] = {
      {"plain text", 0x07, {"instances: 2\n"}, "{07}instances: 2\n|{07}"},
      {"an info line of the log", 0x07, {"\x1b[36mINFO\x1b[0m[14:03:07] x \n"}, "{03}INFO{07}[14:03:07] x \n|{07}"},
      {"error, warning and debug colours", 0x07, {"\x1b[31mE\x1b[33mW\x1b[37mD\x1b[0m."}, "{04}E{06}W{07}D.|{07}"},
      {"reset keeps the start-up background", 0x1F, {"\x1b[31mr\x1b[0mn"}, "{14}r{1f}n|{1f}"},
      {"empty parameters reset", 0x07, {"\x1b[32mg\x1b[mn"}, "{02}g{07}n|{07}"},
      {"bold, backgrounds and bright colours",
       0x07,
       {"\x1b[1;31ma\x1b[22mb\x1b[44mc\x1b[49;39md\x1b[92me\x1b[101mf"},
       "{0c}a{04}b{14}c{07}d{0a}e{ca}f|{ca}"},
      {"256-colour arguments are not colours", 0x07, {"\x1b[38;5;31;32mx"}, "{02}x|{02}"},
      {"other sequences are dropped", 0x07, {"a\x1b[2Kb\x1b(Bc\x1b[?25ld"}, "{07}abcd|{07}"},
      {"a sequence cut between writes", 0x07, {"a\x1b", "[3", "1mb"}, "{07}a||{04}b|{04}"},
      {"a byte that ends a sequence early shows", 0x07, {"\x1b[31\nx"}, "{07}\nx|{07}"},
      {"an overlong sequence is dropped", 0x07, {"\x1b[" + std::string(100, '1') + "mx"}, "{07}x|{07}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render(c.initial, c.pieces), c.want) << c.what;
  }
}

}  // namespace
}  // namespace platform
