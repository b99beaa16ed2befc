#pragma once
// The statement splitter of the script runner: cuts a script, given as lines,
// into statements at the terminator and tells what kind each statement is.
//
// The splitter works on a small work buffer that it fills line by line (each
// line preceded by CR LF), so a statement may span lines and the end of a line
// always ends a token. A terminator inside a single-quoted string, a
// double-quoted name or a /* */ comment does not end a statement. With the
// terminator ";", a CREATE/ALTER PROCEDURE or TRIGGER runs until its END;
// (or, for ALTER TRIGGER name ACTIVE; / INACTIVE;, until that word), so that
// the inner ";" of its body stay inside it.
//
// The splitter reads no files: an INPUT statement asks the line reader it was
// given for the named file's lines (the runner gives it the one that reads
// script files from disk), so the splitter can be driven from memory alone.
//
// Line comments ("--") are not recognised: their words are tokens like any
// other, so a statement that starts with one is invalid and stops the script,
// and a terminator inside one ends the statement.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a statement asks for; the runner acts on each kind.
enum class TIBSQLKind {
  Empty,                // no token at all: skipped
  DDL,                  // CREATE, ALTER, DROP, DECLARE, GRANT, REVOKE, SET GENERATOR, SET STATISTICS INDEX
  DML,                  // INSERT, DELETE, SELECT, UPDATE, EXECUTE
  Set,                  // SET AUTODDL / STATISTICS / NAMES / SAVEPOINTS x, SET SQL DIALECT n
  Term,                 // SET TERM new old
  Connect,              // CONNECT
  CreateDatabase,       // CREATE DATABASE / CREATE SCHEMA
  DropDatabase,         // DROP DATABASE
  Reconnect,            // RECONNECT
  Input,                // INPUT file
  Commit,               // COMMIT
  CommitRetaining,      // COMMIT RETAINING
  Rollback,             // ROLLBACK
  RollbackRetaining,    // ROLLBACK RETAINING
  Savepoint,            // SAVEPOINT name
  ReleaseSavepoint,     // RELEASE SAVEPOINT name
  RollbackToSavepoint,  // ROLLBACK [WORK] TO SAVEPOINT name
  BatchStart,           // BATCH START
  BatchExecute,         // BATCH EXECUTE
  Invalid,              // anything else
};

// A readable name of a kind ("DDL", "COMMIT RETAINING", ...), for messages and tests.
const char* KindName(TIBSQLKind kind);

// A word of a statement without the single or double quotes around it, if it
// has them: names of files and databases and connection values may be quoted.
std::string Unquote(const std::string& s);

// One statement as read from the script.
struct TIBSQLStatement {
  TIBSQLKind kind = TIBSQLKind::Empty;
  // Everything from the first token to the end of the statement, inner line
  // breaks and comments included, without the terminator and without the
  // comments that led up to it.
  std::string text;
  // The words of the statement: as written, except the one just before the
  // terminator, which is stored upper-cased.
  std::vector<std::string> tokens;
  // Set for a statement the splitter could not take ("Invalid statement",
  // "Invalid Comment", "Statement holds a NUL character", or why an INPUT file
  // could not be read); the splitter is paused after it.
  std::string error;
};

// The lines of the file an INPUT statement names (the name as written, quotes
// removed), or false with the reason in `error`, which becomes the statement's
// error word for word.
using TIBSQLLineReader =
    std::function<bool(const std::string& name, std::vector<std::string>& lines, std::string& error)>;

class TIBSQLParser {
 public:
  // Without a line reader every INPUT fails with "Cannot open file".
  explicit TIBSQLParser(TIBSQLLineReader reader = {}) : reader_(std::move(reader)) {}
  void SetLineReader(TIBSQLLineReader reader) { reader_ = std::move(reader); }

  // The terminator that ends a statement: any length, compared case-sensitively.
  // An empty terminator never matches (statements then end only with the script).
  const std::string& Terminator() const { return terminator_; }
  void SetTerminator(std::string terminator) { terminator_ = std::move(terminator); }

  // Starts reading `lines` from the first one. The lines are not copied: they
  // must outlive the reading.
  void Start(const std::vector<std::string>& lines);

  // The next statement with its kind, or nullopt when the script is used up
  // or the splitter is paused. Statements of kind Empty are skipped; a SET TERM
  // changes the terminator for what follows; an INPUT is carried out here (the
  // statements of the named file follow) and not returned unless it failed.
  std::optional<TIBSQLStatement> Next();

  // A paused splitter reads nothing more until Start.
  void Pause() { paused_ = true; }
  bool Paused() const { return paused_; }

  // The kind of a statement made of `tokens` (tokens stored as Next stores them).
  static TIBSQLKind Classify(const std::vector<std::string>& tokens);

 private:
  bool LinesLeft() const;
  bool BufferBlank() const;
  void ReadLines();
  void SkipBlanks();
  bool ReadStatement(TIBSQLStatement& statement);
  bool ScanToken(TIBSQLStatement& statement);
  void AddToken(TIBSQLStatement& statement, std::string token);
  bool BodyEndsHere(const std::vector<std::string>& tokens) const;
  bool LoadInput(const std::string& name, std::string& error);

  TIBSQLLineReader reader_;
  std::string terminator_ = ";";
  const std::vector<std::string>* lines_ = nullptr;
  size_t next_line_ = 0;
  std::vector<std::string> input_lines_;
  size_t next_input_ = 0;
  // INPUT files loaded since the script last gave a line. Files that name
  // one another (or themselves) would otherwise be read for ever.
  size_t inputs_in_a_row_ = 0;
  size_t inputs_line_ = 0;
  // The INPUT files of the current chain (upper-cased names): the one whose
  // lines are read and those whose INPUT led to it. A file in the chain is
  // not read again.
  std::vector<std::string> reading_;
  // Whether the last line put into the work buffer came from an INPUT file.
  bool last_line_from_input_ = false;
  // The work buffer is buffer_[pos_..]: consumed text is skipped, not erased,
  // and the buffer is compacted only when lines are appended.
  std::string buffer_;
  size_t pos_ = 0;
  bool in_string_ = false;
  bool in_name_ = false;
  bool in_comment_ = false;
  bool in_body_ = false;
  // A "*/" closes the open comment only when it starts at or after this index,
  // so that "/*/" does not close itself.
  size_t comment_close_from_ = 0;
  bool paused_ = false;
};
