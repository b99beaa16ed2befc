#include "scripts/IBSQLParser.h"

#include <algorithm>

#include "platform/Text.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

bool Is(const std::string& token, std::string_view word) { return text::UpperCase(token) == word; }

}  // namespace

std::string Unquote(const std::string& s) {
  if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front()) {
    return s.substr(1, s.size() - 2);
  }
  return s;
}

const char* KindName(TIBSQLKind kind) {
  switch (kind) {
    case TIBSQLKind::Empty:
      return "EMPTY";
    case TIBSQLKind::DDL:
      return "DDL";
    case TIBSQLKind::DML:
      return "DML";
    case TIBSQLKind::Set:
      return "SET";
    case TIBSQLKind::Term:
      return "TERM";
    case TIBSQLKind::Connect:
      return "CONNECT";
    case TIBSQLKind::CreateDatabase:
      return "CREATE DATABASE";
    case TIBSQLKind::DropDatabase:
      return "DROP DATABASE";
    case TIBSQLKind::Reconnect:
      return "RECONNECT";
    case TIBSQLKind::Input:
      return "INPUT";
    case TIBSQLKind::Commit:
      return "COMMIT";
    case TIBSQLKind::CommitRetaining:
      return "COMMIT RETAINING";
    case TIBSQLKind::Rollback:
      return "ROLLBACK";
    case TIBSQLKind::RollbackRetaining:
      return "ROLLBACK RETAINING";
    case TIBSQLKind::Savepoint:
      return "SAVEPOINT";
    case TIBSQLKind::ReleaseSavepoint:
      return "RELEASE SAVEPOINT";
    case TIBSQLKind::RollbackToSavepoint:
      return "ROLLBACK TO SAVEPOINT";
    case TIBSQLKind::BatchStart:
      return "BATCH START";
    case TIBSQLKind::BatchExecute:
      return "BATCH EXECUTE";
    case TIBSQLKind::Invalid:
      return "INVALID";
  }
  return "?";
}

void TIBSQLParser::Start(const std::vector<std::string>& lines) {
  lines_ = &lines;
  next_line_ = 0;
  input_lines_.clear();
  next_input_ = 0;
  inputs_in_a_row_ = 0;
  inputs_line_ = 0;
  reading_.clear();
  last_line_from_input_ = false;
  buffer_.clear();
  pos_ = 0;
  paused_ = false;
}

bool TIBSQLParser::LinesLeft() const {
  return next_input_ < input_lines_.size() || (lines_ != nullptr && next_line_ < lines_->size());
}

bool TIBSQLParser::BufferBlank() const {
  for (size_t i = pos_; i < buffer_.size(); ++i) {
    if (!IsBlank(buffer_[i])) return false;
  }
  return true;
}

// Appends one line (input file first, then the script), and more only while
// the buffer holds nothing but blanks, so it never holds more than one line
// with text in it.
void TIBSQLParser::ReadLines() {
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
    comment_close_from_ = 0;
  }
  // Only the line just appended is looked at for text: scanning the whole
  // buffer after each line made a long run of blank lines quadratic.
  bool blank = BufferBlank();
  do {
    const std::string* line;
    if (next_input_ < input_lines_.size()) {
      line = &input_lines_[next_input_++];
      last_line_from_input_ = true;
    } else if (lines_ != nullptr && next_line_ < lines_->size()) {
      line = &(*lines_)[next_line_++];
      last_line_from_input_ = false;
    } else {
      break;
    }
    buffer_ += "\r\n";
    buffer_ += *line;
    blank = blank && std::all_of(line->begin(), line->end(), IsBlank);
  } while (blank && LinesLeft());
}

// Removes leading blanks, reading on while the buffer stays empty.
void TIBSQLParser::SkipBlanks() {
  for (;;) {
    while (pos_ < buffer_.size() && IsBlank(buffer_[pos_])) ++pos_;
    if (pos_ < buffer_.size() || !LinesLeft()) return;
    ReadLines();
  }
}

std::optional<TIBSQLStatement> TIBSQLParser::Next() {
  for (;;) {
    if (paused_ || (!LinesLeft() && BufferBlank())) return std::nullopt;
    TIBSQLStatement statement;
    if (!ReadStatement(statement)) {
      paused_ = true;
      return statement;
    }
    // The client library reads a statement's text up to its first NUL: the
    // server would run only the part before it ("DELETE FROM T" of
    // "DELETE FROM T<NUL> WHERE ..."). No statement holding one is handed on.
    if (statement.text.find('\0') != std::string::npos) {
      statement.error = "Statement holds a NUL character";
      paused_ = true;
      return statement;
    }
    statement.kind = Classify(statement.tokens);
    switch (statement.kind) {
      case TIBSQLKind::Empty:
        continue;
      case TIBSQLKind::Invalid:
        statement.error = "Invalid statement";
        paused_ = true;
        return statement;
      case TIBSQLKind::Term:
        terminator_ = statement.tokens[2];
        return statement;
      case TIBSQLKind::Input: {
        std::string error;
        if (!LoadInput(Unquote(statement.tokens[1]), error)) {
          statement.error = error;
          paused_ = true;
          return statement;
        }
        continue;
      }
      default:
        return statement;
    }
  }
}

bool TIBSQLParser::LoadInput(const std::string& name, std::string& error) {
  // An INPUT written in the script starts a new chain of files; one written
  // in an INPUT file continues the chain, and a file already in it would be
  // read again from its start, and again, each round running its statements
  // once more. Names follow the Windows rules of the scripts: case does not
  // matter.
  std::string key = text::UpperCase(name);
  if (!last_line_from_input_) {
    reading_.clear();
  } else if (std::find(reading_.begin(), reading_.end(), key) != reading_.end()) {
    error = "Cannot open file \"" + name + "\". It is already being read";
    return false;
  }
  reading_.push_back(std::move(key));
  input_lines_.clear();
  next_input_ = 0;
  if (next_line_ != inputs_line_) {
    inputs_line_ = next_line_;
    inputs_in_a_row_ = 0;
  }
  // A chain of files this long without a line of the script between them
  // only comes from files that INPUT one another in a circle under names
  // that differ (".\a.sql" and "a.sql").
  constexpr size_t kMaxInputsInARow = 1000;
  if (++inputs_in_a_row_ > kMaxInputsInARow) {
    error = "Cannot open file \"" + name + "\". INPUT files read one another without end";
    return false;
  }
  if (!reader_) {
    error = "Cannot open file \"" + name + "\". No files can be read here";
    return false;
  }
  if (!reader_(name, input_lines_, error)) {
    input_lines_.clear();
    return false;
  }
  return true;
}

// Reads one statement into `statement` (text and tokens). False for a script
// that ends inside a comment before the statement.
bool TIBSQLParser::ReadStatement(TIBSQLStatement& statement) {
  if (BufferBlank()) ReadLines();
  SkipBlanks();
  while (buffer_.compare(pos_, 2, "/*") == 0) {
    size_t search_from = pos_ + 2;
    size_t close;
    while ((close = buffer_.find("*/", search_from)) == std::string::npos) {
      if (!LinesLeft()) {
        statement.error = "Invalid Comment";
        return false;
      }
      // The comment may close right where the next line joins this one.
      size_t keep = buffer_.size() - pos_;
      ReadLines();  // compacts the buffer: the comment now starts at 0
      search_from = std::max<size_t>(2, keep > 0 ? keep - 1 : 0);
    }
    pos_ = close + 2;
    SkipBlanks();
  }

  in_string_ = in_name_ = in_comment_ = in_body_ = false;
  statement.tokens.reserve(16);
  statement.text.reserve(buffer_.size() - pos_);
  for (;;) {
    if (ScanToken(statement)) return true;
    if (pos_ < buffer_.size()) continue;
    if (!LinesLeft()) return true;  // the last statement needs no terminator
    ReadLines();
  }
}

bool TIBSQLParser::BodyEndsHere(const std::vector<std::string>& tokens) const {
  size_t n = tokens.size();
  if (n >= 2 && Is(tokens[n - 2], "END") && tokens[n - 1] == ";") return true;
  return n == 5 && Is(tokens[0], "ALTER") && Is(tokens[1], "TRIGGER") &&
         (Is(tokens[3], "ACTIVE") || Is(tokens[3], "INACTIVE")) && tokens[4] == ";";
}

// Scans one token from the start of the buffer. True when the statement ended.
bool TIBSQLParser::ScanToken(TIBSQLStatement& statement) {
  const std::string_view buffer(buffer_);
  const size_t start = pos_;
  size_t i = pos_;
  // The tokens do not change while one token is scanned.
  const bool body_ends = in_body_ && BodyEndsHere(statement.tokens);
  const char first = terminator_.empty() ? '\0' : terminator_[0];
  while (i < buffer.size()) {
    const char c = buffer[i];
    if (in_comment_) {
      // Only the comment's end counts: no quote, blank or terminator inside.
      if (c == '/' && i >= 1 && buffer[i - 1] == '*' && i - 1 >= comment_close_from_) in_comment_ = false;
      ++i;
      continue;
    }
    if (in_string_ || in_name_) {
      ++i;
      if (c == (in_string_ ? '\'' : '"')) {
        in_string_ = in_name_ = false;
        break;  // a closing quote ends the token
      }
      continue;
    }
    const bool at_terminator = !in_body_ && c == first && !terminator_.empty() &&
                               buffer.substr(i, terminator_.size()) == terminator_;
    if (at_terminator || body_ends) {
      statement.text.append(buffer.substr(start, i - start));
      pos_ = i;
      if (in_body_) {
        // The body's own "END;" ended it: its ";" is already part of the
        // text and nothing of the buffer belongs to a terminator.
        while (!statement.text.empty() && IsBlank(statement.text.back())) statement.text.pop_back();
        if (!statement.text.empty() && statement.text.back() == ';') statement.text.pop_back();
        in_body_ = false;
      } else {
        pos_ += terminator_.size();
      }
      std::string last = text::Trim(text::UpperCase(buffer.substr(start, i - start)));
      if (!last.empty()) statement.tokens.push_back(std::move(last));
      return true;
    }
    ++i;
    if (c == ' ') break;
    if (c == '\'') {
      in_string_ = true;
    } else if (c == '"') {
      in_name_ = true;
    } else if (c == '/' && i < buffer.size() && buffer[i] == '*') {
      in_comment_ = true;
      comment_close_from_ = i + 1;  // the "*/" may not reuse this "*"
    }
  }
  while (i < buffer.size() && IsBlank(buffer[i])) ++i;
  const std::string_view token = buffer.substr(start, i - start);
  statement.text.append(token);
  pos_ = i;
  std::string trimmed = text::Trim(token);
  if (!trimmed.empty()) AddToken(statement, std::move(trimmed));
  return false;
}

void TIBSQLParser::AddToken(TIBSQLStatement& statement, std::string token) {
  auto& tokens = statement.tokens;
  tokens.push_back(std::move(token));
  if (tokens.size() == 2 && (Is(tokens[0], "CREATE") || Is(tokens[0], "ALTER")) &&
      (Is(tokens[1], "PROCEDURE") || Is(tokens[1], "TRIGGER")) && terminator_ == ";") {
    in_body_ = true;
  }
  if (!in_body_) return;
  if (Is(tokens.back(), "END;")) {
    tokens.back().resize(3);
    tokens.push_back(";");
  } else if (tokens.size() == 4 && Is(tokens[0], "ALTER") && Is(tokens[1], "TRIGGER") &&
             (Is(tokens[3], "ACTIVE;") || Is(tokens[3], "INACTIVE;"))) {
    tokens.back().pop_back();
    tokens.push_back(";");
  }
}

TIBSQLKind TIBSQLParser::Classify(const std::vector<std::string>& tokens) {
  const size_t n = tokens.size();
  if (n == 0) return TIBSQLKind::Empty;
  const std::string t0 = text::UpperCase(tokens[0]);
  const std::string t1 = n > 1 ? text::UpperCase(tokens[1]) : std::string();

  if (t0 == "COMMIT") {
    if (n != 2) return TIBSQLKind::Commit;
    if (tokens[1] == "RETAINING") return TIBSQLKind::CommitRetaining;
    // "COMMIT WORK" and any other two-word COMMIT fall through and end invalid.
  }
  if (t0 == "ROLLBACK") {
    if (n == 1) return TIBSQLKind::Rollback;
    if (n == 2 && tokens[1] == "RETAINING") return TIBSQLKind::RollbackRetaining;
    if ((n == 4 && tokens[1] == "TO" && tokens[2] == "SAVEPOINT") ||
        (n == 5 && tokens[2] == "TO" && tokens[3] == "SAVEPOINT")) {
      return TIBSQLKind::RollbackToSavepoint;
    }
    return TIBSQLKind::Invalid;
  }
  if (t0 == "RECONNECT") return TIBSQLKind::Reconnect;
  if (t0 == "SAVEPOINT") return TIBSQLKind::Savepoint;
  if (n < 2) return TIBSQLKind::Invalid;
  if (t0 == "BATCH") {
    if (t1 == "START") return TIBSQLKind::BatchStart;
    if (t1 == "EXECUTE") return TIBSQLKind::BatchExecute;
    return TIBSQLKind::Invalid;
  }
  if (t0 == "RELEASE" && t1 == "SAVEPOINT") return TIBSQLKind::ReleaseSavepoint;
  if (t0 == "INSERT" || t0 == "DELETE" || t0 == "SELECT" || t0 == "UPDATE" || t0 == "EXECUTE") {
    return TIBSQLKind::DML;
  }
  if (t0 == "INPUT") return TIBSQLKind::Input;
  if (t0 == "CONNECT") return TIBSQLKind::Connect;
  if (t0 == "CREATE" && (t1 == "DATABASE" || t1 == "SCHEMA")) return TIBSQLKind::CreateDatabase;
  if (t0 == "DROP" && t1 == "DATABASE") return TIBSQLKind::DropDatabase;
  if (t0 == "DECLARE" || t0 == "CREATE" || t0 == "ALTER" || t0 == "GRANT" || t0 == "REVOKE" || t0 == "DROP" ||
      (t0 == "SET" && t1 == "GENERATOR")) {
    return TIBSQLKind::DDL;
  }
  if (t0 == "SET" && t1 == "STATISTICS" && n > 2 && Is(tokens[2], "INDEX")) return TIBSQLKind::DDL;
  if (t0 != "SET") return TIBSQLKind::Invalid;
  if (t1 == "TERM") return n == 3 ? TIBSQLKind::Term : TIBSQLKind::Invalid;
  if (t1 == "SQL") return n == 4 && Is(tokens[2], "DIALECT") ? TIBSQLKind::Set : TIBSQLKind::Invalid;
  if (t1 == "AUTODDL" || t1 == "STATISTICS" || t1 == "NAMES" || t1 == "SAVEPOINTS") {
    return n == 3 ? TIBSQLKind::Set : TIBSQLKind::Invalid;
  }
  return TIBSQLKind::Invalid;
}
