#pragma once
// The Firebird client library, loaded at run time.
//
// The program never links against the client library: the library is opened
// with the platform's loader the first time a connection needs it, and every
// entry point is looked up with the type its declaration in <ibase.h> gives,
// so a wrong signature is a compile error, not a crash. A missing library is
// an EIBClientError that names the file.

#include <ibase.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fb {

// The file the loader opens: "libfbclient.so.2" on POSIX, "gds32.dll" on
// Windows. Changing it affects the next load; a library already loaded under
// another name stays loaded for the handles that use it.
void SetClientLibraryName(const std::string& name);
std::string ClientLibraryName();

// The entry points this layer uses, typed from their declarations.
struct Api {
  decltype(&isc_attach_database) attach_database;
  decltype(&isc_detach_database) detach_database;
  decltype(&isc_drop_database) drop_database;
  decltype(&isc_start_multiple) start_multiple;
  decltype(&isc_commit_transaction) commit_transaction;
  decltype(&isc_rollback_transaction) rollback_transaction;
  decltype(&isc_commit_retaining) commit_retaining;
  decltype(&isc_rollback_retaining) rollback_retaining;
  decltype(&isc_dsql_allocate_statement) dsql_allocate_statement;
  decltype(&isc_dsql_prepare) dsql_prepare;
  decltype(&isc_dsql_describe) dsql_describe;
  decltype(&isc_dsql_describe_bind) dsql_describe_bind;
  decltype(&isc_dsql_execute) dsql_execute;
  decltype(&isc_dsql_execute2) dsql_execute2;
  decltype(&isc_dsql_fetch) dsql_fetch;
  decltype(&isc_dsql_free_statement) dsql_free_statement;
  decltype(&isc_dsql_sql_info) dsql_sql_info;
  decltype(&isc_dsql_execute_immediate) dsql_execute_immediate;
  decltype(&isc_open_blob2) open_blob2;
  decltype(&isc_create_blob2) create_blob2;
  decltype(&isc_get_segment) get_segment;
  decltype(&isc_put_segment) put_segment;
  decltype(&isc_close_blob) close_blob;
  decltype(&isc_cancel_blob) cancel_blob;
  decltype(&isc_sqlcode) sqlcode;
  decltype(&isc_vax_integer) vax_integer;
  // Stops the library's (and an embedded engine's) threads; optional.
  decltype(&fb_shutdown) shutdown = nullptr;
  mutable bool shutDown = false;  // set once shutdown ran at exit
  // fb_interpret where the library has it (Firebird), else the older
  // isc_interprete (InterBase's gds32).
  decltype(&fb_interpret) interpret = nullptr;
  // (Declared deprecated in <ibase.h>; its signature is repeated here.)
  ISC_LONG (*interprete)(ISC_SCHAR*, ISC_STATUS**) = nullptr;
};

// The entry points of the library named by ClientLibraryName(), loading it on
// first use. Throws EIBClientError when the file cannot be loaded or lacks an
// entry point.
const Api& Client();

// A status vector as the library fills it.
using Status = ISC_STATUS_ARRAY;

// True when the status reports an error (a warning is not one).
inline bool Failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

// The library's texts for the status, one per line, joined by CR LF, with a
// final period removed.
std::string StatusMessage(const Api& api, const ISC_STATUS* status);

// Throws the database error for `status` when it reports one: EIBRoleError
// for SQL code -551, EIBDatabaseError for every other code.
void Check(const Api& api, const ISC_STATUS* status);

// `text` as the C string the library reads (database names, statements).
// The library stops at the first NUL, so a text holding one would reach it
// cut short: a statement would lose its WHERE clause, a name would name
// another file. Throws EIBClientError naming `what` instead.
const char* CText(const std::string& text, const char* what);

// Database parameter block from lines "name=value" (user_name, password,
// sql_role_name or user_role, lc_ctype, ...; names compared without regard to
// case). Throws EIBClientError for an unknown name, an over-long value or a
// block longer than the 32767 bytes the library's length can give.
std::string BuildDpb(const std::vector<std::string>& lines);

// The text of a VARCHAR value as the library leaves it in a column buffer:
// a 16-bit length (host order), then the bytes. `capacity` is the column's
// length; a length beyond it raises EIBClientError instead of reading past
// the buffer.
std::string VaryingText(const char* data, size_t capacity);

// The integer of `item` at the start of an information buffer (item, 16-bit
// little-endian length, up to 4 bytes little-endian), or nullopt when the
// buffer starts with another item. A length that runs past the buffer's end,
// or one of more than 4 bytes, raises EIBClientError.
std::optional<int64_t> InfoInteger(std::string_view info, char item);

// Transaction parameter block from lines such as "read_committed", "nowait",
// "lock_read=TABLE". An empty list gives an empty block (the server's
// defaults). "no_savepoint" is accepted and has no effect: Firebird keeps no
// such transaction option. Throws EIBClientError for an unknown name.
std::string BuildTpb(const std::vector<std::string>& lines);

}  // namespace fb
