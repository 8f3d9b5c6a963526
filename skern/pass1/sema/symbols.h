// Symbols and scopes of skern1: the slot tables that give records small
// numbers, the record pools, the string pools, the Symbol and Scope records,
// hashing into 16 buckets of unbalanced byte-compared trees, find-or-insert
// in one scope, the scoped lookup that walks outwards, symbol numbers with
// their reuse list, block scopes and the growable work stacks.
//
// Symbols refer to one another by slot numbers of their scope's symbol
// table, never by pointers, so trees and chains stay valid while a table's
// slot array grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "messages.h"

namespace skern1 {

// --------------------------------------------------------------- RecordPool

// One free list of fixed-size records. A request takes the head of the list
// and zero-fills it; an empty list is refilled with a block of 10 records
// (one record when a record is larger than 80 bytes). Blocks go back to the
// system only when the pool is destroyed.
class RecordPool {
 public:
  RecordPool(std::size_t record_size, MessageLayer* messages);
  ~RecordPool();
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  // A zero-filled record, or nullptr after message 302.
  void* take();
  // Puts `record` back on the free list. Giving back the record that is
  // already at the head of the list is internal error 259 (a double free).
  void give(void* record);

  std::size_t record_size() const { return size_; }
  std::size_t blocks() const { return blocks_.size(); }
  // Test hook: the next refill fails as if memory had run out.
  bool fail_next_refill = false;

 private:
  struct FreeRecord { FreeRecord* next; };
  std::size_t size_;
  FreeRecord* free_ = nullptr;
  std::vector<void*> blocks_;
  MessageLayer* messages_;
};

// ------------------------------------------------------------------ IdTable

// A growable array of record references addressed by slot number. Slot 0 is
// never used, so 0 means "none". With a record pool the table owns its
// records: allocation stores a fresh zero-filled record in the new slot and
// freeing gives it back. Without one, the table stores references to records
// owned elsewhere.
class IdTable {
 public:
  IdTable() = default;
  IdTable(const IdTable&) = delete;
  IdTable& operator=(const IdTable&) = delete;

  // Sets the table up with room for `capacity` slots (at least 1).
  void create(int capacity, RecordPool* pool, MessageLayer* messages);

  // Allocates the next free slot at or above the hint: with a pool it holds
  // a fresh record, else `record`. Returns the slot, or 0 after message 324
  // (capacity overflow) or 302 (memory).
  int allocate(void* record = nullptr);
  int last_allocated() const { return last_; }
  // Empties a slot (the record goes back to the pool) and lowers the hint.
  void free_slot(int slot);
  // Frees every slot from `slot` upwards.
  void clear_from(int slot);

  void* at(int slot) const {
    return slot > 0 && slot <= highest_ ? slots_[static_cast<std::size_t>(slot)] : nullptr;
  }
  template <class T>
  T* get(int slot) const { return static_cast<T*>(at(slot)); }

  // The slot holding `record`, or 0.
  int find(const void* record) const;
  // The slot whose record is a NUL-terminated text equal to `text`, or 0.
  int find_text(std::string_view text) const;

  // Calls `fn(slot, record)` for every used slot from 1 to the highest. A
  // result of -1 frees the current slot, -2 stops the walk. Walks nest: the
  // current slot is saved and restored around each.
  template <class F>
  void iterate(F&& fn) {
    int saved = current_;
    for (current_ = 1; current_ <= highest_; ++current_) {
      void* r = slots_[static_cast<std::size_t>(current_)];
      if (!r) continue;
      int rc = fn(current_, r);
      if (rc == -1) free_slot(current_);
      else if (rc == -2) break;
    }
    current_ = saved;
  }

  int capacity() const { return capacity_; }
  int highest() const { return highest_; }
  int current() const { return current_; }
  RecordPool* pool() const { return pool_; }
  // Largest capacity the table may reach; a doubling beyond it is message
  // 324. Lowered by tests to reach the limit.
  int limit = 0x7fffffff;

 private:
  bool grow();

  std::vector<void*> slots_;
  int capacity_ = 0;
  int hint_ = 1;
  int highest_ = 0;
  int last_ = 0;
  int current_ = 0;
  RecordPool* pool_ = nullptr;
  MessageLayer* messages_ = nullptr;
};

// --------------------------------------------------------------- StringPool

// A named pool of NUL-terminated texts. Texts never move; the whole pool is
// dropped at once (the "mod strings" at the end of each module).
class StringPool {
 public:
  explicit StringPool(std::string name) : name_(std::move(name)) {}
  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;

  // A copy of `text` with a NUL after it.
  const char* add(std::string_view text);
  // Drops every text.
  void clear();
  const std::string& name() const { return name_; }
  std::size_t bytes_in_use() const { return used_; }

 private:
  static constexpr std::size_t kChunk = 4096;
  std::string name_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  std::size_t room_ = 0;
  std::size_t used_ = 0;
};

// ------------------------------------------------------------------- Symbol

enum class SymbolKind : std::uint16_t {
  None = 0,
  Auto = 1,               // block-scope automatic and register variables, parameters
  StaticData = 4,         // file-scope, static and extern variables
  Function = 5,
  MemberFunction = 6,
  Member = 7,             // member of a structure
  EnumConstant = 8,
  Type = 9,               // typedef names and tags
  Label = 10,
  ClassTemplate = 13,
  FunctionTemplate = 14,
  Namespace = 16,
  Deleted = 100,          // its scope has been closed
};

// The name messages print for a kind ("" for kinds without one).
std::string_view symbol_kind_name(SymbolKind kind);
// Two kinds as messages print them: "function vs. static data".
std::string symbol_kinds_text(SymbolKind a, SymbolKind b);

// Declaration flags.
enum : std::uint32_t {
  kDeclLocalStatic = 0x01,       // with kDeclStatic on a block-scope variable
  kDeclValueFixed = 0x08,        // defined (kinds other than those of kDeclDefined)
  kDeclWithdrawn = 0x10,
  kDeclReserved = 0x20,
  kDeclRegister = 0x40,          // automatic variables
  kDeclDefined = 0x40,           // static data, functions, member functions
  kDeclStatic = 0x80,
  kDeclLibrary = 0x200,          // declared while a library header was read
  kDeclImplicit = 0x1000,        // implicitly declared by use
  kDeclNoRecords = 0x10000,      // never write usage records for this symbol
};

// Usage flags.
enum : std::uint32_t {
  kUsePublished = 0x200,         // a usage record with this number has been written
  kUseAnonymousMember = 0x1000,  // a numbered anonymous member
  kUseUnnamedBitField = 0x2000,  // a numbered unnamed bit field
  kUseInitReported = 0x4000,     // initialization message already given
  kUseSharedNumber = 0x8000,     // the number belongs to an earlier symbol: never released
};

// Class-member flags.
enum : std::uint32_t {
  kMemberPrivate = 0x40,
  kMemberProtected = 0x80,
  kMemberInline = 0x800,
  kMemberCLinkage = 0x8000,
  kMemberClassTag = 0x80000,     // the tag was declared with the class keyword
  kMemberTypedefNoRecord = 0x400000,
  kMemberConstInternal = 0x800000,
};

// Tags of the auxiliary record.
enum : std::uint16_t {
  kAuxMemberScope = 1,           // numbered member: aux is the anonymous aggregate's Scope
  kAuxValueTracking = 19,
  kAuxTemplate = 25,
};

struct Scope;

// One declared name in one scope. A plain record: pools hand it out
// zero-filled.
struct Symbol {
  std::int32_t left;             // tree children (slots in the scope's table)
  std::int32_t right;
  std::uint32_t decl_flags;
  std::uint32_t usage_flags;
  const char* name;              // in the scope's string pool
  std::int32_t type;             // type index
  std::int32_t decl_file;        // file number of the first declaration
  std::int32_t decl_line;
  std::int32_t value;            // enumeration value, template parameter position
  void* aux;
  std::uint16_t aux_tag;
  std::int32_t next_member;      // next member of the same class or enumeration
  std::int32_t member_of;        // type index of the containing class, 0 none
  std::int32_t name_space;       // class-table slot of the enclosing namespace, 0 none
  std::int32_t next_overload;    // next symbol of the same overload set
  std::uint32_t member_flags;
  SymbolKind kind;
  std::int32_t slot;             // own slot in the scope's symbol table
  std::uint8_t init_level;
  std::uint32_t number;          // symbol number of the usage records, 0 none

  bool published() const { return usage_flags & kUsePublished; }
  bool withdrawn() const { return decl_flags & kDeclWithdrawn; }
  bool reserved() const { return decl_flags & kDeclReserved; }
  bool local_static() const {
    return (decl_flags & (kDeclStatic | kDeclLocalStatic)) == (kDeclStatic | kDeclLocalStatic);
  }
};
static_assert(std::is_trivial_v<Symbol>, "symbols come zero-filled from a pool");

// -------------------------------------------------------------------- Scope

// Scope flags.
enum : std::uint16_t {
  kScopeNoNumbers = 0x04,        // its symbols get no symbol number
  kScopeAnonymous = 0x10,        // belongs to an anonymous struct or union
  kScopeHasAnonMembers = 0x80,   // contains anonymous struct or union members
  kScopeContinueCurrent = 0x200, // chain end: continue at the current ordinary scope
  kScopeTag = 0x400,             // a tag scope
  kScopeContinueFile = 0x800,    // chain end: continue at the file ordinary scope
};

struct Scope {
  std::int32_t buckets[16] = {};
  IdTable symbols;
  Scope* enclosing = nullptr;
  StringPool* strings = nullptr;
  std::int32_t first_member = 0;
  std::int32_t last_member = 0;  // tail of the member chain, for appending
  std::uint32_t hash_total = 0;
  std::int32_t count = 0;
  std::int32_t anon_count = 0;
  std::int32_t unnamed_fields = 0;  // unnamed bit fields entered as numbered members
  std::uint16_t flags = 0;
  Symbol self{};                 // the naming symbol (the tag of a member scope)
  int significant_length = 0;    // 0: names are compared in full
  Scope* companion_tag = nullptr;
  void* class_info = nullptr;    // bases and friends of a class scope
  std::vector<Scope*> using_namespaces;
  int table_slot = 0;            // slot in the module's scope table or the class table
  bool in_class_table = false;

  const char* name() const { return self.name ? self.name : ""; }
  Symbol* symbol(int slot) const { return symbols.get<Symbol>(slot); }
};

// ------------------------------------------------------------ lookup modes

enum class LookupMode : int {
  LookupOnly = 1,     // find a visible symbol, never create
  FindOrCreate = 2,   // find (reviving withdrawn and reserved ones) or create
  CreateUnique = 3,   // as FindOrCreate; a visible one is message 41
  Reserve = 4,        // as FindOrCreate; a new one is created reserved
};

// Search flags of the scoped lookup.
enum : unsigned {
  kSearchAnonymous = 0x01,     // search anonymous struct/union members
  kSearchCompanionTags = 0x02, // also the companion tag scopes (C++)
  kSearchStartOnly = 0x04,     // only the starting scope
  kSearchClassFirst = 0x08,    // in a member function: the current class first
  kSearchNestedClass = 0x80,   // nothing found: a nested class of that name
  kSearchTags = 0x1000,        // tag lookup: only tag scopes
  kSearchMemberMask = 0x1e00,  // handed on to class member lookup
};

// The hash of a name: the sum of its first four bytes.
inline unsigned name_hash(std::string_view name) {
  unsigned h = 0;
  for (std::size_t i = 0; i < name.size() && i < 4; ++i) h += static_cast<unsigned char>(name[i]);
  return h;
}

// ---------------------------------------------------------- symbol numbers

// The cross-module symbol numbers: a counter from 1 and a list of at most
// 20 released numbers that are handed out again first, most recent first.
class SymbolNumbers {
 public:
  static constexpr std::size_t kReuseMax = 20;
  explicit SymbolNumbers(MessageLayer* messages) : messages_(messages) {}

  // The next number; 0 after message 319 when the counter wraps.
  std::uint32_t take();
  // Gives back a number that was never published.
  void release(std::uint32_t number);

  std::uint32_t counter = 0;           // the last number handed out new
  std::vector<std::uint32_t> reuse;    // most recently released at the back

 private:
  MessageLayer* messages_;
};

// ------------------------------------------------------------ work stacks

class StackManager;

// A work stack of the parser that doubles its storage when it fills. It
// owns its storage and leaves its manager when it goes.
struct GrowableStack {
  unsigned char* base = nullptr;
  std::size_t capacity = 0;      // elements
  std::size_t element_size = 0;
  std::size_t initial = 0;       // elements at registration
  StackManager* manager = nullptr;

  GrowableStack() = default;
  GrowableStack(const GrowableStack&) = delete;
  GrowableStack& operator=(const GrowableStack&) = delete;
  ~GrowableStack();
};

// Holds at most 30 registered work stacks. A 31st registration is internal
// error 262, registering a stack that already has storage 269, and growing
// an unregistered stack 263.
class StackManager {
 public:
  static constexpr int kMaxStacks = 30;
  explicit StackManager(MessageLayer* messages) : messages_(messages) {}
  ~StackManager();
  StackManager(const StackManager&) = delete;
  StackManager& operator=(const StackManager&) = delete;

  bool add(GrowableStack& stack, std::size_t element_size, std::size_t initial);
  // Doubles a full stack in place and moves `top` to the new storage.
  bool grow(GrowableStack& stack, unsigned char*& top);
  // Forgets a stack (its storage stays with it).
  void remove(GrowableStack& stack);
  int registered() const { return static_cast<int>(stacks_.size()); }

 private:
  std::vector<GrowableStack*> stacks_;
  MessageLayer* messages_;
};

// A typed work stack on the manager. T must be trivially copyable.
template <class T>
class WorkStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  bool start(StackManager& manager, std::size_t initial) {
    if (!manager.add(s_, sizeof(T), initial)) return false;
    top_ = s_.base;
    return true;
  }
  bool push(const T& v) {
    if (top_ == s_.base + s_.capacity * sizeof(T)) {
      if (!s_.manager || !s_.manager->grow(s_, top_)) return false;
    }
    std::memcpy(top_, &v, sizeof(T));
    top_ += sizeof(T);
    return true;
  }
  void pop() { if (top_ > s_.base) top_ -= sizeof(T); }
  T& top() { return *reinterpret_cast<T*>(top_ - sizeof(T)); }
  T& operator[](std::size_t i) { return reinterpret_cast<T*>(s_.base)[i]; }
  std::size_t size() const { return static_cast<std::size_t>(top_ - s_.base) / sizeof(T); }
  std::size_t capacity() const { return s_.capacity; }
  bool empty() const { return top_ == s_.base; }

 private:
  GrowableStack s_;
  unsigned char* top_ = nullptr;
};

// ------------------------------------------------------------ SymbolTable

// Every scope of the run and the operations that create and find symbols.
class SymbolTable {
 public:
  explicit SymbolTable(MessageLayer& messages);
  ~SymbolTable();
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  // --- settings the caller keeps up to date
  bool cpp = false;                 // the module is C++
  bool reading_library_header = false;
  int significant_length = 0;       // the 'c' identifier length: file and new scopes
  std::int32_t current_namespace = 0;
  Scope* current_class = nullptr;   // class of the member function being read
  // One-shot: the next find that could create a symbol skips the clash check.
  bool clash_check_off_once = false;
  // While false, new symbols keep the caller's text as their name (it must
  // be NUL-terminated and outlive the symbol).
  bool copy_names = true;
  // A number to give the next new symbol instead of a fresh one.
  std::uint32_t handed_number = 0;
  // The reader's position, stamped into new symbols as where they were
  // declared. A declaration may name its declarator's own place instead
  // (declare_at: the line, and the file unless null), which holds until the
  // parser moves on (declare_here).
  const SourcePosition* position = &SourcePosition::nowhere();
  void declare_at(long line, const FileEntry* file = nullptr) {
    placed_ = true;
    place_line_ = line;
    place_file_ = file;
  }
  void declare_here() { placed_ = false; }
  bool placed_ = false;  // declare_at is in force
  long place_line_ = 0;
  const FileEntry* place_file_ = nullptr;

  // --- hooks for the class and type parts
  // Looks a name up as a member of a class (with flags & kSearchMemberMask).
  // Unset: a LookupOnly search of the class scope and its anonymous members.
  std::function<Symbol*(Scope* cls, std::string_view name, unsigned flags, Scope** found_in)>
      member_lookup;
  // Appends where a symbol was declared, for message 621. Unset: "line N".
  std::function<void(std::string& out, const Symbol& sym)> location_text;

  // Applies -idlen(n,letters): 'c' sets the length of the file ordinary
  // scope, the external tag scope and new scopes, 'x' that of the linker
  // scope; 'p' (the macro scope) is kept in macro_significant_length for
  // the preprocessor. No letters: all three.
  void apply_identifier_length(int n, std::string_view letters);
  int macro_significant_length = 0;

  // --- find-or-insert in one scope
  Symbol* find(Scope* scope, std::string_view name, LookupMode mode);

  // --- scoped lookup; `found_in` receives the scope of the hit
  Symbol* lookup(Scope* start, std::string_view name, unsigned flags = 0,
                 Scope* member_class = nullptr, Scope** found_in = nullptr);

  // --- scopes
  // A scope in the module's scope table.
  Scope* new_scope(std::string_view name, Scope* enclosing, StringPool* strings,
                   std::uint16_t flags, int capacity = 8);
  // A member scope of a struct, union, class, enumeration or namespace, in
  // the class table; `slot_out` receives its class-table slot.
  Scope* new_class_scope(std::string_view name, Scope* enclosing, std::uint16_t flags,
                         int* slot_out = nullptr);
  Scope* class_scope(int slot) const { return class_table.get<Scope>(slot); }
  // Marks every symbol deleted, releases unpublished numbers, frees the
  // symbols and the scope's slot.
  void close_scope(Scope* scope);

  // Appends `sym` to the member chain of `scope` (struct members and
  // enumerators in declaration order).
  void append_member(Scope* scope, Symbol* sym);
  // Calls fn(Symbol&) along the member chain. A slot of the chain that holds
  // no symbol (or a chain longer than the table) is internal error 280 and
  // ends the walk. Returns the number of members visited.
  template <class F>
  int for_each_member(Scope* scope, F&& fn) {
    int visited = 0;
    for (std::int32_t slot = scope ? scope->first_member : 0; slot;) {
      Symbol* m = scope->symbol(slot);
      if (!m || visited > scope->symbols.highest()) {
        messages.issue(Msg::BrokenSymbolChain);
        break;
      }
      ++visited;
      fn(*m);
      slot = m->next_member;
    }
    return visited;
  }

  // Enters an anonymous struct or union as a member named "1", "2", ...
  // whose aux record is the aggregate's member scope.
  Symbol* add_anonymous_member(Scope* scope, Scope* members, std::int32_t type);
  // Enters an unnamed bit field as a member named "10001", "10002" ...
  // (10000 plus its sequence number in the scope), off the member chain.
  Symbol* add_unnamed_bit_field(Scope* scope, std::int32_t type, std::int32_t offset);

  // A further symbol of the name of `first` in `scope` (C++ overloads),
  // appended to the overload chain of `first`; it lies outside the bucket
  // tree and is found through that chain.
  Symbol* add_overload(Scope* scope, Symbol& first);

  // Gives `later` the number of `earlier` (a redeclaration of one entity);
  // the later symbol's own unpublished number goes back.
  void share_number(Symbol& later, const Symbol& earlier);

  // --- modules and blocks
  void begin_module(bool is_cpp);
  void end_module();
  // Pushes a block's ordinary and tag scopes; a function body also gets a
  // label scope. Opening a block while 15 are open is message 793 in C.
  void open_block(bool function_body = false);
  void close_block();
  int block_depth() const { return static_cast<int>(blocks_.size()); }

  // --- the standard scopes and pools
  MessageLayer& messages;
  StringPool permanent{"permanent strings"};
  StringPool mod_strings{"mod strings"};
  StringPool linker_strings{"linker"};
  SymbolNumbers numbers;
  StackManager stacks;
  IdTable class_table;             // member scopes of every aggregate and namespace
  Scope* linker = nullptr;         // " lk"
  Scope* xtag = nullptr;           // " xtag"
  Scope* file_ordinary = nullptr;  // " gord"
  Scope* file_tag = nullptr;       // " gtag"
  Scope* current_ordinary = nullptr;
  Scope* current_tag = nullptr;
  Scope* label_scope = nullptr;

 private:
  Scope* make_scope(IdTable& table, std::string_view name, Scope* enclosing, StringPool* strings,
                    std::uint16_t flags, int capacity);
  void destroy_scope(Scope* scope);
  void revive(Scope* scope, Symbol& sym, LookupMode mode);
  Symbol* search_numbered_members(Scope* scope, std::string_view name, int* hits);
  Symbol* add_numbered_member(Scope* scope, std::uint32_t number);
  Symbol* search_using(Scope* scope, std::string_view name, unsigned flags);
  Symbol* at_stop(Scope* cls, std::string_view name, unsigned flags, Scope** found_in);
  Symbol* class_member(Scope* cls, std::string_view name, unsigned flags, Scope** found_in);
  void visit_for_close(Scope* scope, int slot);

  struct BlockState {
    Scope* ordinary;
    Scope* tag;
    Scope* label;
    bool function_body;
  };
  RecordPool symbol_pool_;
  RecordPool scope_pool_;
  IdTable scope_table_;            // the module's scopes
  std::vector<BlockState> blocks_;
  std::string text_;               // reused for message texts
};

}  // namespace skern1
