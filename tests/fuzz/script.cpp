// libFuzzer target for the statement splitter and classifier of the script
// runner. The script comes from the central database as the maker wrote it,
// so any bytes must split without a crash or a hang, and what the splitter
// hands on must keep its promises: no statement with a NUL (the client
// library would run only the part before it), every kind the one Classify
// gives its tokens, a SET TERM that sets what it names, and after an error
// nothing more.
//
// Input layout: byte 0 picks the terminator the run starts with (";", "^",
// "!!", "END" or none); the rest is text split at "\n". The lines up to the
// first one that starts with "@@" are the script; each "@@ name" line starts
// an INPUT file of that name (compared without regard to case), whose lines
// the line reader serves.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "scripts/IBSQLParser.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::Check;

// Splits at "\n", as a script's lines are given to the runner.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Input input(data, size);
  static const char* const kTerminators[] = {";", "^", "!!", "END", ""};
  const std::string terminator = kTerminators[input.Byte() % 5];

  std::vector<std::string> script;
  std::map<std::string, std::vector<std::string>> files;
  std::vector<std::string>* into = &script;
  for (std::string& line : Lines(input.Rest())) {
    if (line.compare(0, 2, "@@") == 0) {
      into = &files[text::UpperCase(text::Trim(std::string_view(line).substr(2)))];
      continue;
    }
    into->push_back(std::move(line));
  }

  size_t inputs_read = 0;
  TIBSQLParser parser([&](const std::string& name, std::vector<std::string>& lines, std::string& error) {
    ++inputs_read;
    const auto file = files.find(text::UpperCase(name));
    if (file == files.end()) {
      error = "Cannot open file \"" + name + "\"";
      return false;
    }
    lines = file->second;
    return true;
  });
  parser.SetTerminator(terminator);
  parser.Start(script);

  while (std::optional<TIBSQLStatement> statement = parser.Next()) {
    Check(KindName(statement->kind) != nullptr);
    if (!statement->error.empty()) {
      Check(parser.Paused());
      Check(!parser.Next().has_value());
      break;
    }
    Check(statement->text.find('\0') == std::string::npos);
    Check(statement->kind != TIBSQLKind::Empty && statement->kind != TIBSQLKind::Invalid);
    Check(statement->kind == TIBSQLParser::Classify(statement->tokens));
    // An INPUT that was read is carried out, not handed on.
    Check(statement->kind != TIBSQLKind::Input);
    if (statement->kind == TIBSQLKind::Term) Check(parser.Terminator() == statement->tokens.at(2));
    for (const std::string& token : statement->tokens) {
      Check(!token.empty());
      Check(Unquote(token).size() <= token.size());
    }
  }
  // Chains of files that read one another are cut off, not followed for ever.
  Check(inputs_read <= 1000 * (script.size() + 1));
  return 0;
}
