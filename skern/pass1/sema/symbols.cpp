// Symbols and scopes: pools, slot tables, hashing and trees, lookup, symbol
// numbers, block scopes and work stacks.
#include "symbols.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "file_table.h"

namespace skern1 {

namespace {

// Stores symbols and scopes as pooled records addressed by slot numbers, where slot 0 means none.
// A scope hashes a name to one of 16 buckets, each the root of a binary tree whose links are
// slots; find walks it to look up, revive or insert, and lookup climbs from scope to scope by
// calling find. Scope records come from one pool and symbols from another shared by the scopes,
// while names lie in string pools that must outlive the symbols using them. begin_module opens the
// file scopes, open_block and close_block nest inside them, and end_module closes what is left
// before it clears the module's strings.
constexpr int kMaxAnonymousDepth = 64;  // nested anonymous aggregates searched
constexpr int kBlockLimit = 15;         // nested blocks of the ANSI minimum
constexpr std::uint32_t kUnnamedFieldBase = 10000;  // unnamed bit fields: 10001, 10002 ...

// The pools, tables and stacks also work without a message layer (on their
// own, as the tests use them): a problem is then only the caller's failure.
void issue(MessageLayer* m, OrdinaryMsg n, MsgArgs args = {}) {
  if (m) m->issue(n, args);
}

// A fatal message ends the run; without a message layer the caller sees the
// failure instead.
void fatal(MessageLayer* m, FatalMsg n, MsgArgs args = {}) {
  if (m) m->fatal(n, args);
}

// Decimal text of a positive number into `buf` (at least 12 bytes).
std::string_view decimal(char* buf, std::uint32_t v) {
  // Digits are written backwards from the end of the buffer: 305 stores '5', '0', '3' and returns
  // a view of the last three bytes. The largest 32-bit value has 10 digits, so 12 bytes suffice.
  // The view points into `buf` and has no terminating NUL.
  char* end = buf + 12;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  return std::string_view(p, static_cast<std::size_t>(end - p));
}

}  // namespace

// --------------------------------------------------------------- RecordPool

RecordPool::RecordPool(std::size_t record_size, MessageLayer* messages)
    : size_((std::max(record_size, sizeof(FreeRecord)) + 3) & ~std::size_t(3)),
      messages_(messages) {
  // Records also hold pointers: keep them pointer-aligned.
  size_ = (size_ + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
}

// Frees raw blocks without running destructors, so an owner whose records need destructors must
// run them first, as ~SymbolTable does for scopes.
RecordPool::~RecordPool() {
  for (void* b : blocks_) std::free(b);
}

// Hands out the head of the free list, refilling it when empty with a block of ten records, or of
// one when records exceed 80 bytes. Blocks are neither moved nor freed before the pool ends, so a
// pointer to a record stays valid while its tables grow.
void* RecordPool::take() {
  if (!free_) {
    std::size_t n = size_ > 80 ? 1 : 10;
    void* block = fail_next_refill ? nullptr : std::malloc(n * size_);
    // The forced failure works once; the next refill allocates normally.
    fail_next_refill = false;
    if (!block) {
      fatal(messages_, Msg::ExceededAvailableMemory);
      return nullptr;
    }
    blocks_.push_back(block);
    auto* bytes = static_cast<unsigned char*>(block);
    // Linking from the last record to the first leaves the lowest address at the head, so a new
    // block is handed out in ascending order.
    for (std::size_t i = n; i-- > 0;) {
      auto* r = reinterpret_cast<FreeRecord*>(bytes + i * size_);
      r->next = free_;
      free_ = r;
    }
  }
  FreeRecord* r = free_;
  free_ = r->next;
  // Wipes the free-list link and any old contents. Symbols are used straight from here without a
  // constructor, so zero is their starting state: no links, no type, no flags.
  std::memset(static_cast<void*>(r), 0, size_);
  return r;
}

void RecordPool::give(void* record) {
  if (!record) return;
  // The head of the free list is the record given last; linking it again would make it point to
  // itself, and take would hand it out repeatedly.
  if (record == free_) {
    issue(messages_, Msg::RecordGivenTwice);
    return;
  }
  auto* r = static_cast<FreeRecord*>(record);
  r->next = free_;
  free_ = r;
}

// ------------------------------------------------------------------ IdTable

void IdTable::create(int capacity, RecordPool* pool, MessageLayer* messages) {
  capacity_ = capacity < 1 ? 1 : capacity;
  // One extra entry keeps index 0 unused, so slots run from 1 to capacity_ and 0 can mean none.
  slots_.assign(static_cast<std::size_t>(capacity_) + 1, nullptr);
  hint_ = 1;
  highest_ = 0;
  last_ = 0;
  pool_ = pool;
  messages_ = messages;
}

// Doubles the capacity, 8 to 16 for example; existing slot numbers keep their meaning and new
// entries are null. The test against half the limit comes first so that the doubled value cannot
// pass the limit. On failure the table is unchanged.
bool IdTable::grow() {
  if (capacity_ > limit / 2) {
    fatal(messages_, Msg::TooManySymbols, {capacity_});
    return false;
  }
  int doubled = capacity_ * 2;
  try {
    slots_.resize(static_cast<std::size_t>(doubled) + 1, nullptr);
  } catch (const std::bad_alloc&) {
    fatal(messages_, Msg::ExceededAvailableMemory);
    return false;
  }
  capacity_ = doubled;
  return true;
}

// Returns the lowest free slot, or 0 on failure. With a pool the argument is ignored and a zeroed
// record is taken; without one the caller's pointer is stored, and null is refused.
int IdTable::allocate(void* record) {
  if (slots_.empty()) create(8, pool_, messages_);
  // No slot below hint_ is free, so the scan can start there. With slots 1 to 5 full, freeing 2
  // sets the hint to 2; the next allocation takes 2, and the one after scans from 3 to 6.
  int slot = hint_ < 1 ? 1 : hint_;
  while (slot <= capacity_ && slots_[static_cast<std::size_t>(slot)]) ++slot;
  if (slot > capacity_ && !grow()) return 0;
  if (pool_) {
    record = pool_->take();
    if (!record) return 0;
  }
  if (!record) return 0;  // a reference table stores what it is given
  // The table's state changes only once a record is in hand, so a failed allocation leaves hint_,
  // highest_ and last_ as they were.
  slots_[static_cast<std::size_t>(slot)] = record;
  hint_ = slot + 1;
  if (slot > highest_) highest_ = slot;
  last_ = slot;
  return slot;
}

// Empty slots and slots out of range are ignored. Afterwards highest_ is moved down past empty
// entries, so it again names the highest slot in use, or 0 for an empty table.
void IdTable::free_slot(int slot) {
  if (slot <= 0 || slot > highest_) return;
  void*& r = slots_[static_cast<std::size_t>(slot)];
  if (!r) return;
  if (pool_) pool_->give(r);
  r = nullptr;
  if (slot < hint_) hint_ = slot;
  while (highest_ > 0 && !slots_[static_cast<std::size_t>(highest_)]) --highest_;
}

void IdTable::clear_from(int slot) {
  if (slot < 1) slot = 1;
  // Runs downwards because free_slot lowers highest_ as it goes; slots it has already passed over
  // are then ignored.
  for (int s = highest_; s >= slot; --s) free_slot(s);
}

int IdTable::find(const void* record) const {
  for (int s = 1; s <= highest_; ++s)
    if (record && slots_[static_cast<std::size_t>(s)] == record) return s;
  return 0;
}

// Reads the stored records as NUL-terminated strings, so it suits only tables that hold text
// pointers.
int IdTable::find_text(std::string_view text) const {
  for (int s = 1; s <= highest_; ++s) {
    const char* r = static_cast<const char*>(slots_[static_cast<std::size_t>(s)]);
    if (r && std::strlen(r) == text.size() && std::memcmp(r, text.data(), text.size()) == 0)
      return s;
  }
  return 0;
}

// --------------------------------------------------------------- StringPool

const char* StringPool::add(std::string_view text) {
  // The terminating NUL is counted, so "abc" takes 4 bytes of the chunk and of used_.
  std::size_t need = text.size() + 1;
  if (need > room_) {
    // A text longer than a chunk gets a chunk of its own size. The rest of the previous chunk is
    // left unused, and strings already returned stay where they are until clear.
    std::size_t size = need > kChunk ? need : kChunk;
    chunks_.push_back(std::make_unique<char[]>(size));
    next_ = chunks_.back().get();
    room_ = size;
  }
  char* out = next_;
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  next_ += need;
  room_ -= need;
  used_ += need;
  return out;
}

// Invalidates the pointers that add returned, so symbols naming strings of this pool must be gone
// first.
void StringPool::clear() {
  chunks_.clear();
  next_ = nullptr;
  room_ = 0;
  used_ = 0;
}

// ------------------------------------------------------------- kind names

std::string_view symbol_kind_name(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::Auto: return "auto";
    case SymbolKind::StaticData: return "static data";
    case SymbolKind::Function: return "function";
    case SymbolKind::MemberFunction: return "member function";
    case SymbolKind::Member: return "member of structure";
    case SymbolKind::EnumConstant: return "enumeration constant";
    case SymbolKind::Type: return "type";
    case SymbolKind::Label: return "label";
    case SymbolKind::ClassTemplate: return "class template";
    case SymbolKind::FunctionTemplate: return "function template";
    default: return "";
  }
}

// For example "function vs. type"; a kind without a name contributes an empty text.
std::string symbol_kinds_text(SymbolKind a, SymbolKind b) {
  std::string s(symbol_kind_name(a));
  s += " vs. ";
  s += symbol_kind_name(b);
  return s;
}

// ---------------------------------------------------------- symbol numbers

std::uint32_t SymbolNumbers::take() {
  // Released numbers go first, the latest one first, before the counter advances.
  if (!reuse.empty()) {
    std::uint32_t n = reuse.back();
    reuse.pop_back();
    return n;
  }
  // The increment comes before the test, so the first number is 1. Zero stays reserved for no
  // number and is returned only after the counter wraps.
  if (++counter == 0) {
    fatal(messages_, Msg::IdNumberWrap);
    return 0;
  }
  return counter;
}

void SymbolNumbers::release(std::uint32_t number) {
  // Number 0 is never stored. When the list is full a number is simply dropped, which costs a
  // value but causes no duplicate.
  if (number == 0 || reuse.size() >= kReuseMax) return;
  reuse.push_back(number);
}

// ------------------------------------------------------------ work stacks

GrowableStack::~GrowableStack() {
  // The stack leaves its manager before its memory goes, so the manager keeps no pointer to a
  // destroyed stack.
  if (manager) manager->remove(*this);
  std::free(base);
}

StackManager::~StackManager() {
  // Stacks may outlive the manager: they are only detached here and free their own buffers later,
  // without calling back.
  for (GrowableStack* s : stacks_) s->manager = nullptr;
}

void StackManager::remove(GrowableStack& stack) {
  for (std::size_t i = 0; i < stacks_.size(); ++i)
    if (stacks_[i] == &stack) {
      stacks_.erase(stacks_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  stack.manager = nullptr;
}

// Starts a stack once: one that has a buffer or a manager is refused. The manager keeps the
// address of the stack object, so that object must not move while registered. An initial size of 0
// becomes 1, as doubling 0 would never grow.
bool StackManager::add(GrowableStack& stack, std::size_t element_size, std::size_t initial) {
  if (stack.base || stack.manager) {
    issue(messages_, Msg::WorkStackStarted);
    return false;
  }
  if (static_cast<int>(stacks_.size()) >= kMaxStacks) {
    issue(messages_, Msg::TooManyWorkStacks);
    return false;
  }
  if (initial == 0) initial = 1;
  stack.base = static_cast<unsigned char*>(std::malloc(initial * element_size));
  if (!stack.base) {
    fatal(messages_, Msg::ExceededAvailableMemory);
    return false;
  }
  stack.capacity = initial;
  stack.element_size = element_size;
  stack.initial = initial;
  stack.manager = this;
  stacks_.push_back(&stack);
  return true;
}

// Doubles the buffer and moves `top` with it. Other pointers into the old buffer may dangle after
// success, so callers must derive them again from base.
bool StackManager::grow(GrowableStack& stack, unsigned char*& top) {
  if (stack.manager != this) {
    issue(messages_, Msg::UnregisteredWorkStack);
    return false;
  }
  // The offset in bytes has to be taken before realloc, while `top` and base still belong to the
  // same buffer.
  std::size_t used = static_cast<std::size_t>(top - stack.base);
  std::size_t doubled = stack.capacity * 2;
  // The first test catches overflow of the doubled element count, the second overflow of its size
  // in bytes.
  if (doubled / 2 != stack.capacity || doubled > SIZE_MAX / stack.element_size) {
    fatal(messages_, Msg::ExceededAvailableMemory);
    return false;
  }
  void* p = std::realloc(stack.base, doubled * stack.element_size);
  // A failed realloc leaves the old block valid, so base, capacity and `top` are kept as they are.
  if (!p) {
    fatal(messages_, Msg::ExceededAvailableMemory);
    return false;
  }
  stack.base = static_cast<unsigned char*>(p);
  stack.capacity = doubled;
  top = stack.base + used;
  return true;
}

// ------------------------------------------------------------ SymbolTable

SymbolTable::SymbolTable(MessageLayer& m)
    : messages(m),
      numbers(&m),
      stacks(&m),
      symbol_pool_(sizeof(Symbol), &m),
      scope_pool_(sizeof(Scope), &m) {
  // The tables must be created before make_scope allocates from them. These two scopes live
  // outside any module and use linker_strings, so end_module does not touch them.
  scope_table_.create(16, &scope_pool_, &m);
  class_table.create(32, &scope_pool_, &m);
  linker = make_scope(scope_table_, " lk", nullptr, &linker_strings, 0, 100);
  xtag = make_scope(scope_table_, " xtag", nullptr, &linker_strings, kScopeTag, 100);
  if (xtag) xtag->significant_length = significant_length;
}

// Only the scopes' destructors run; the symbols are not visited and no numbers are released,
// because the pools and the numbering end with the table.
SymbolTable::~SymbolTable() {
  // Scopes own vectors: run their destructors before the pools go.
  scope_table_.iterate([](int, void* r) {
    static_cast<Scope*>(r)->~Scope();
    return 0;
  });
  class_table.iterate([](int, void* r) {
    static_cast<Scope*>(r)->~Scope();
    return 0;
  });
}

Scope* SymbolTable::make_scope(IdTable& table, std::string_view name, Scope* enclosing,
                               StringPool* strings, std::uint16_t flags, int capacity) {
  int slot = table.allocate();
  if (!slot) return nullptr;
  // The pool returns zeroed raw memory, so the Scope is constructed in place. destroy_scope must
  // run the matching destructor by hand.
  Scope* s = new (table.at(slot)) Scope();
  s->symbols.create(capacity, &symbol_pool_, &messages);
  s->enclosing = enclosing;
  s->strings = strings ? strings : &mod_strings;
  s->flags = flags;
  s->self.name = s->strings->add(name);
  s->significant_length = significant_length;
  s->table_slot = slot;
  s->in_class_table = &table == &class_table;
  return s;
}

void SymbolTable::destroy_scope(Scope* scope) {
  // The table and slot are read out before the destructor runs, since the scope's fields may not
  // be used after it.
  IdTable& table = scope->in_class_table ? class_table : scope_table_;
  int slot = scope->table_slot;
  scope->~Scope();
  // The pool zero-fills on the next take; the slot is free now.
  table.free_slot(slot);
}

Scope* SymbolTable::new_scope(std::string_view name, Scope* enclosing, StringPool* strings,
                              std::uint16_t flags, int capacity) {
  return make_scope(scope_table_, name, enclosing, strings, flags, capacity);
}

Scope* SymbolTable::new_class_scope(std::string_view name, Scope* enclosing, std::uint16_t flags,
                                    int* slot_out) {
  // Class scope names go to the permanent pool, and the scopes lie in class_table, so both survive
  // end_module, which clears only mod_strings.
  Scope* s = make_scope(class_table, name, enclosing, &permanent, flags, 8);
  if (slot_out) *slot_out = s ? s->table_slot : 0;
  return s;
}

// The letters choose the targets: 'c' the ordinary and tag names, 'x' the linker scope, 'p'
// macros; an empty string means all three. Thus "xp" leaves significant_length alone. A negative
// length becomes 0, which switches the clash check off in find. Scopes made later copy
// significant_length; open block and class scopes keep theirs.
void SymbolTable::apply_identifier_length(int n, std::string_view letters) {
  if (n < 0) n = 0;
  bool all = letters.empty();
  if (all || letters.find('c') != std::string_view::npos) {
    significant_length = n;
    if (file_ordinary) file_ordinary->significant_length = n;
    if (xtag) xtag->significant_length = n;
  }
  if ((all || letters.find('x') != std::string_view::npos) && linker) linker->significant_length = n;
  if (all || letters.find('p') != std::string_view::npos) macro_significant_length = n;
}

// ---------------------------------------------------------- find-or-insert

void SymbolTable::revive(Scope* scope, Symbol& sym, LookupMode mode) {
  if (sym.reserved() && mode != LookupMode::Reserve) sym.decl_flags &= ~kDeclReserved;
  if (sym.withdrawn()) {
    // A withdrawn symbol with a fixed value comes back with its type and value intact, except in
    // CreateUnique mode. Otherwise type, kind, aux data and flags are reset, while the slot, name
    // and tree links stay, because the node is still part of its bucket's tree.
    if ((sym.decl_flags & kDeclValueFixed) && mode != LookupMode::CreateUnique) {
      sym.decl_flags &= ~(kDeclWithdrawn | kDeclValueFixed);
    } else {
      sym.type = 0;
      sym.kind = SymbolKind::None;
      sym.aux = nullptr;
      sym.aux_tag = 0;
      sym.decl_flags = (sym.decl_flags & kDeclReserved) |
                       (reading_library_header ? std::uint32_t{kDeclLibrary} : 0u);
    }
  }
  if (sym.number == 0 && !(scope->flags & kScopeNoNumbers)) sym.number = numbers.take();
}

// Finds or inserts a name in this one scope only. LookupOnly returns null for a missing, withdrawn
// or reserved name; the other modes revive such a node or insert a new one. Null can also mean a
// failed allocation or a broken tree, so creating callers must test it too.
Symbol* SymbolTable::find(Scope* scope, std::string_view name, LookupMode mode) {
  if (!scope) {
    issue(&messages, Msg::MissingScope);
    return nullptr;
  }
  bool creating = mode != LookupMode::LookupOnly;
  bool clash = creating && scope->significant_length > 0 && !clash_check_off_once;
  // The switch covers a single creating call and is spent even if the name already exists; a plain
  // lookup leaves it set.
  if (creating) clash_check_off_once = false;
  std::size_t sig = static_cast<std::size_t>(scope->significant_length);

  unsigned hash = name_hash(name);
  // `link` points at the slot field that led here, a bucket or a child link. Insertion later
  // stores the new slot through it, without a separate case for an empty bucket.
  std::int32_t* link = &scope->buckets[hash & 15];
  int steps = 0;
  while (*link) {
    Symbol* node = scope->symbol(*link);
    // A path cannot hold more nodes than the highest slot in use, so a longer one must contain a
    // cycle.
    if (!node || ++steps > scope->symbols.highest()) {  // a broken tree: stop here
      issue(&messages, Msg::BrokenSymbolChain);
      return nullptr;
    }
    const auto* a = reinterpret_cast<const unsigned char*>(node->name);
    std::size_t i = 0;
    while (i < name.size() && a[i] && a[i] == static_cast<unsigned char>(name[i])) ++i;
    // The end of a name counts as 0, so a prefix sorts before the longer name: at node "ab", the
    // search for "abc" compares 0 with 'c' and goes right. Bytes compare as unsigned, which keeps
    // the order the same whether or not char is signed.
    unsigned na = a[i];
    unsigned nb = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
    if (na == nb) {  // equal names
      // A name has a single tree node, so a hidden one ends the search here; its overloads hang on
      // a separate chain.
      if (!creating) return node->withdrawn() || node->reserved() ? nullptr : node;
      bool visible = !node->withdrawn() && !node->reserved();
      if (mode == LookupMode::CreateUnique && visible) {
        text_.assign(name);
        issue(&messages, Msg::RedefinitionOfSymbol, {text_});
        return node;
      }
      revive(scope, *node, mode);
      return node;
    }
    // `i` is the length of the common prefix. With 6 significant characters, "counter1" and
    // "counter2" agree in 7 and clash. Only the nodes passed on the way down are compared.
    if (clash && i >= sig) {
      text_.assign(name);
      std::string where;
      if (location_text) {
        location_text(where, *node);
      } else {
        where = "line ";
        where += std::to_string(node->decl_line);
      }
      issue(&messages, Msg::IdentifierClash, {text_, node->name, where});
    }
    link = na < nb ? &node->right : &node->left;
  }
  if (!creating) return nullptr;

  // Insert: the link pointer lies in a bucket or in a pooled symbol, neither
  // of which moves when the slot array grows.
  int slot = scope->symbols.allocate();
  if (!slot) return nullptr;
  Symbol* sym = scope->symbol(slot);
  sym->slot = slot;
  *link = slot;
  if (!(scope->flags & kScopeNoNumbers)) {
    // A number handed in by the caller is used for one new symbol and then cleared, so the next
    // symbol takes its own.
    sym->number = handed_number ? handed_number : numbers.take();
  }
  handed_number = 0;
  // Without copying, the symbol points at the caller's characters. They must then outlive the
  // symbol and end in a NUL right after the name, because the comparison above reads the stored
  // name up to its NUL.
  sym->name = copy_names ? scope->strings->add(name) : name.data();
  sym->decl_flags = reading_library_header ? std::uint32_t{kDeclLibrary} : 0u;
  if (mode == LookupMode::Reserve) sym->decl_flags |= kDeclReserved;
  sym->name_space = current_namespace;
  const FileEntry* file = placed_ && place_file_ ? place_file_ : position->entry;
  sym->decl_file = file ? file->number : -1;
  sym->decl_line = static_cast<std::int32_t>(placed_ ? place_line_ : position->line);
  ++scope->count;
  scope->hash_total += hash;
  return sym;
}

void SymbolTable::share_number(Symbol& later, const Symbol& earlier) {
  // Symbols that already share a number need no work; going on could release a number that is
  // still in use.
  if (later.number == earlier.number) return;
  if (later.number && !later.published() && !(later.usage_flags & kUseSharedNumber))
    numbers.release(later.number);
  later.number = earlier.number;
  // The later symbol inherits the published mark, so the text is not written again for a number
  // that already has it. The shared mark keeps closing from releasing a number that another symbol
  // holds.
  later.usage_flags |= kUseSharedNumber | (earlier.usage_flags & kUsePublished);
}

// Keeps declaration order in a list of slots, apart from the name tree. The symbol must belong to
// this scope, as its slot is resolved in the scope's own table.
void SymbolTable::append_member(Scope* scope, Symbol* sym) {
  if (!scope || !sym) {
    issue(&messages, Msg::MissingScope);
    return;
  }
  sym->next_member = 0;
  Symbol* tail = scope->last_member ? scope->symbol(scope->last_member) : nullptr;
  if (tail) tail->next_member = sym->slot;
  else scope->first_member = sym->slot;
  scope->last_member = sym->slot;
}

// A symbol of a numbered name that never clashes with the user's names.
Symbol* SymbolTable::add_numbered_member(Scope* scope, std::uint32_t number) {
  char buf[12];
  std::string_view name = decimal(buf, number);
  bool keep = copy_names;
  // The digits lie in a local buffer, so the name has to be copied whatever the current setting;
  // the setting is restored afterwards.
  copy_names = true;
  // Numbered names would otherwise clash with each other: with 4 significant characters, "10001"
  // and "10002" look alike.
  clash_check_off_once = true;
  Symbol* p = find(scope, name, LookupMode::FindOrCreate);
  copy_names = keep;
  return p;
}

Symbol* SymbolTable::add_anonymous_member(Scope* scope, Scope* members, std::int32_t type) {
  if (!scope) {
    issue(&messages, Msg::MissingScope);
    return nullptr;
  }
  // Names run "1", "2" and so on up to anon_count, and search_numbered_members relies on exactly
  // this numbering to find them again.
  Symbol* p = add_numbered_member(scope, static_cast<std::uint32_t>(++scope->anon_count));
  if (!p) return nullptr;
  p->usage_flags |= kUseAnonymousMember;
  p->type = type;
  p->aux = members;
  p->aux_tag = kAuxMemberScope;
  scope->flags |= kScopeHasAnonMembers;
  if (members) members->flags |= kScopeAnonymous;
  return p;
}

Symbol* SymbolTable::add_unnamed_bit_field(Scope* scope, std::int32_t type, std::int32_t offset) {
  if (!scope) {
    issue(&messages, Msg::MissingScope);
    return nullptr;
  }
  // The base keeps these names apart from the anonymous members, which count from 1: the first
  // unnamed field is "10001".
  Symbol* p = add_numbered_member(scope, kUnnamedFieldBase + static_cast<std::uint32_t>(++scope->unnamed_fields));
  if (!p) return nullptr;
  p->usage_flags |= kUseUnnamedBitField;
  p->kind = SymbolKind::Member;
  p->type = type;
  p->value = offset;
  p->member_of = scope->self.type;
  p->decl_flags |= kDeclValueFixed;
  return p;
}

// The new symbol gets a slot but no place in the name tree; it is reached through next_overload
// from the first one, and shares its name pointer. The first symbol must belong to `scope`.
Symbol* SymbolTable::add_overload(Scope* scope, Symbol& first) {
  if (!scope) {
    issue(&messages, Msg::MissingScope);
    return nullptr;
  }
  std::int32_t first_slot = first.slot;
  int slot = scope->symbols.allocate();
  if (!slot) return nullptr;
  Symbol* sym = scope->symbol(slot);
  Symbol* chain = scope->symbol(first_slot);
  sym->slot = slot;
  if (!(scope->flags & kScopeNoNumbers)) sym->number = handed_number ? handed_number : numbers.take();
  handed_number = 0;
  sym->name = chain ? chain->name : "";
  sym->decl_flags = reading_library_header ? std::uint32_t{kDeclLibrary} : 0u;
  sym->name_space = current_namespace;
  const FileEntry* file = placed_ && place_file_ ? place_file_ : position->entry;
  sym->decl_file = file ? file->number : -1;
  sym->decl_line = static_cast<std::int32_t>(placed_ ? place_line_ : position->line);
  ++scope->count;
  // Walks to the end of the chain, so overloads keep their order of declaration. The guard ends
  // the walk if the chain loops.
  for (int guard = 0; chain && guard <= scope->symbols.highest(); ++guard) {
    if (!chain->next_overload) {
      chain->next_overload = slot;
      break;
    }
    chain = scope->symbol(chain->next_overload);
  }
  return sym;
}

// ---------------------------------------------------------- scoped lookup

// Looks through the numbered anonymous members of `scope`, and through
// theirs in turn, counting the hits; the last hit is returned.
Symbol* SymbolTable::search_numbered_members(Scope* scope, std::string_view name, int* hits) {
  struct Item { Scope* s; int depth; };
  Item work[kMaxAnonymousDepth];
  int n = 0;
  work[n++] = {scope, 0};
  Symbol* last = nullptr;
  while (n) {
    Item it = work[--n];
    for (int i = 1; i <= it.s->anon_count; ++i) {
      char buf[12];
      Symbol* p = find(it.s, decimal(buf, static_cast<std::uint32_t>(i)), LookupMode::LookupOnly);
      // Only an entry whose aux is tagged as a member scope may be cast to Scope below.
      if (!p || p->aux_tag != kAuxMemberScope || !p->aux) continue;
      auto* members = static_cast<Scope*>(p->aux);
      // A member scope that has the name itself is not searched deeper; only a miss queues its own
      // anonymous members. Counting goes on after a hit so that callers can report an ambiguity
      // when `hits` exceeds 1.
      if (Symbol* h = find(members, name, LookupMode::LookupOnly)) {
        ++*hits;
        last = h;
      } else if (members->anon_count > 0 && it.depth + 1 < kMaxAnonymousDepth &&
                 n < kMaxAnonymousDepth) {
        work[n++] = {members, it.depth + 1};
      }
    }
  }
  return last;
}

// The nominated namespaces of `scope`'s using-directives, transitively.
// Two different hits are message 1075; the first hit wins.
Symbol* SymbolTable::search_using(Scope* scope, std::string_view name, unsigned flags) {
  std::vector<Scope*> seen;
  // Filled in reverse because the work list is taken from the back, so namespaces are visited in
  // the order of their directives.
  std::vector<Scope*> todo(scope->using_namespaces.rbegin(), scope->using_namespaces.rend());
  Symbol* first = nullptr;
  Scope* first_ns = nullptr;
  bool reported = false;
  while (!todo.empty()) {
    Scope* ns = todo.back();
    todo.pop_back();
    bool dup = !ns;
    // Skipping namespaces already seen ends the walk when directives name each other in a circle.
    for (Scope* s : seen) dup |= s == ns;
    if (dup) continue;
    seen.push_back(ns);
    Symbol* h = find(ns, name, LookupMode::LookupOnly);
    if (!h && (flags & kSearchCompanionTags) && ns->companion_tag)
      h = find(ns->companion_tag, name, LookupMode::LookupOnly);
    if (h && !first) {
      first = h;
      first_ns = ns;
    } else if (h && h != first && !reported) {
      // Reaching the same symbol by two paths is no ambiguity, since h is compared with the first
      // hit. A real one is reported once for each search.
      std::string a = std::string(first_ns->name()) + "::" + first->name;
      std::string b = std::string(ns->name()) + "::" + h->name;
      issue(&messages, Msg::AmbiguousReferenceBoth, {a, b});
      reported = true;
    }
    for (auto it = ns->using_namespaces.rbegin(); it != ns->using_namespaces.rend(); ++it)
      todo.push_back(*it);
  }
  return first;
}

Symbol* SymbolTable::class_member(Scope* cls, std::string_view name, unsigned flags,
                                  Scope** found_in) {
  // An installed member_lookup replaces the whole search below, including the one through
  // anonymous members and its message.
  if (member_lookup) return member_lookup(cls, name, flags & kSearchMemberMask, found_in);
  if (Symbol* h = find(cls, name, LookupMode::LookupOnly)) {
    if (found_in) *found_in = cls;
    return h;
  }
  int hits = 0;
  Symbol* h = cls->anon_count ? search_numbered_members(cls, name, &hits) : nullptr;
  if (hits > 1) issue(&messages, Msg::AmbiguousReferenceSymbol, {std::string(name)});
  if (h && found_in) *found_in = cls;
  return h;
}

// The end of a lookup: the class given for member lookup, then with flag
// 0x80 a nested class of that name among the known classes.
Symbol* SymbolTable::at_stop(Scope* cls, std::string_view name, unsigned flags, Scope** found_in) {
  if (cls)
    if (Symbol* h = class_member(cls, name, flags, found_in)) return h;
  if (!cpp || !(flags & kSearchNestedClass)) return nullptr;
  Scope* nested = nullptr;
  class_table.iterate([&](int, void* r) {
    auto* s = static_cast<Scope*>(r);
    // Only classes enclosed directly by another class qualify. The result is the nested scope's
    // own `self` symbol, not an entry of a name tree.
    if (s->enclosing && s->enclosing->in_class_table && name == s->name()) {
      nested = s;
      return -2;
    }
    return 0;
  });
  if (!nested) return nullptr;
  std::string n(name);
  issue(&messages, Msg::TypeNotFoundNestedTypeAssumed, {n, nested->enclosing->name(), n});
  if (found_in) *found_in = nested->enclosing;
  return &nested->self;
}

// Climbs from `start` through the enclosing scopes and returns the first hit, with its scope in
// found_in, which is nulled at the start. In each scope the order is: own names, numbered members,
// companion tags, then names from using-directives.
Symbol* SymbolTable::lookup(Scope* start, std::string_view name, unsigned flags,
                            Scope* member_class, Scope** found_in) {
  Scope* where = nullptr;
  Scope** out = found_in ? found_in : &where;
  *out = nullptr;
  if (!start) {
    issue(&messages, Msg::MissingScope);
    return nullptr;
  }
  if (cpp && (flags & kSearchClassFirst) && current_class)
    if (Symbol* h = class_member(current_class, name, flags, out)) return h;

  Scope* cls = member_class;
  bool jumped = false;
  for (Scope* s = start; s;) {
    // The given class is searched just before file scope, so its members hide file-scope names but
    // not those of the blocks inside. Clearing `cls` prevents a second search in at_stop.
    if (cls && (s == file_ordinary || (s->flags & kScopeContinueFile))) {
      if (Symbol* h = class_member(cls, name, flags, out)) return h;
      cls = nullptr;
    }
    // Computed early but used last: a hit here gives way to anything the scope itself supplies.
    Symbol* via_using = s->using_namespaces.empty() ? nullptr : search_using(s, name, flags);
    if (!(flags & kSearchTags) || (s->flags & kScopeTag)) {
      if (Symbol* h = find(s, name, LookupMode::LookupOnly)) {
        *out = s;
        return h;
      }
    }
    if (((flags & kSearchAnonymous) && (s->flags & kScopeHasAnonMembers)) || s->anon_count > 0) {
      int hits = 0;
      if (Symbol* h = search_numbered_members(s, name, &hits)) {
        if (hits > 1) issue(&messages, Msg::AmbiguousReferenceSymbol, {std::string(name)});
        *out = s;
        return h;
      }
    }
    if (cpp && (flags & kSearchCompanionTags) && s->companion_tag) {
      if (Symbol* h = find(s->companion_tag, name, LookupMode::LookupOnly)) {
        *out = s->companion_tag;
        return h;
      }
    }
    if (via_using) {
      *out = s;
      return via_using;
    }
    if (flags & kSearchStartOnly) break;
    Scope* next = s->enclosing;
    if (!next && !jumped) {
      // A chain without an enclosing scope may continue elsewhere only once; otherwise two such
      // scopes could send the loop round forever.
      jumped = true;
      if (s->flags & kScopeContinueCurrent) next = current_ordinary;
      else if (s->flags & kScopeContinueFile) next = file_ordinary;
      if (next == s) next = nullptr;
    }
    s = next;
  }
  return at_stop(cls, name, flags, out);
}

// ------------------------------------------------------------ closing

// Marks the tree below `slot` deleted, with each symbol's overload chain,
// giving back the numbers that were never published. Walks with an explicit
// stack: a bucket tree of sorted names is as deep as it is long.
void SymbolTable::visit_for_close(Scope* scope, int slot) {
  std::vector<int> stack;
  int guard = scope->symbols.highest() + 1;
  auto release = [&](Symbol* s) {
    // Deleted doubles as the visited mark: a symbol met a second time is not processed again, so
    // its number is released at most once.
    if (s->kind == SymbolKind::Deleted) return false;
    if (s->number && !s->published() && !(s->usage_flags & kUseSharedNumber))
      numbers.release(s->number);
    s->kind = SymbolKind::Deleted;
    return true;
  };
  int cur = slot;
  while (cur || !stack.empty()) {
    // Goes down the left links, stacking each node, then handles a node and turns to its right
    // child. Release changes only the kind, so the links can still be read afterwards.
    while (cur) {
      if (static_cast<int>(stack.size()) > guard) {  // a cycle in the tree
        issue(&messages, Msg::BrokenSymbolChain);
        return;
      }
      stack.push_back(cur);
      Symbol* s = scope->symbol(cur);
      cur = s ? s->left : 0;
    }
    cur = stack.back();
    stack.pop_back();
    Symbol* s = scope->symbol(cur);
    if (!s) {
      issue(&messages, Msg::BrokenSymbolChain);
      return;
    }
    bool fresh = release(s);
    int steps = 0;
    for (int o = fresh ? s->next_overload : 0; o; ++steps) {
      Symbol* ov = scope->symbol(o);
      if (!ov || steps > guard) {
        issue(&messages, Msg::BrokenSymbolChain);
        break;
      }
      // An overload already marked ends the chain, as the rest was handled from there.
      if (!release(ov)) break;
      o = ov->next_overload;
    }
    cur = s->right;
  }
}

// Gives back unpublished numbers, drops the table's pointers to the scope and destroys it. The
// caller's pointer, and pointers to the scope's symbols, must not be used afterwards.
void SymbolTable::close_scope(Scope* scope) {
  if (!scope) {
    issue(&messages, Msg::MissingScope);
    return;
  }
  for (int b = 0; b < 16; ++b) visit_for_close(scope, scope->buckets[b]);
  // Symbols outside the trees (overloads, numbered members of a broken tree) go too.
  scope->symbols.iterate([this](int, void* r) {
    auto* s = static_cast<Symbol*>(r);
    if (s->kind != SymbolKind::Deleted) {
      if (s->number && !s->published() && !(s->usage_flags & kUseSharedNumber))
        numbers.release(s->number);
      s->kind = SymbolKind::Deleted;
    }
    return -1;
  });
  // The roots are cleared with the lists and counters, so none refers to a symbol that is gone.
  std::memset(scope->buckets, 0, sizeof scope->buckets);
  scope->hash_total = 0;
  scope->first_member = 0;
  scope->last_member = 0;
  scope->count = 0;
  scope->anon_count = 0;
  scope->unnamed_fields = 0;
  // The shared pointers must be nulled before the scope's record returns to the pool, where a
  // later make_scope could reuse the same address.
  if (scope == file_ordinary) file_ordinary = nullptr;
  if (scope == file_tag) file_tag = nullptr;
  if (scope == current_ordinary) current_ordinary = nullptr;
  if (scope == current_tag) current_tag = nullptr;
  if (scope == label_scope) label_scope = nullptr;
  if (scope == linker) linker = nullptr;
  if (scope == xtag) xtag = nullptr;
  destroy_scope(scope);
}

// ------------------------------------------------------- modules and blocks

void SymbolTable::begin_module(bool is_cpp) {
  // A module still open is closed first, so calls need not be paired strictly.
  if (file_ordinary || !blocks_.empty()) end_module();
  cpp = is_cpp;
  file_ordinary = new_scope(" gord", nullptr, &mod_strings, 0, 64);
  file_tag = new_scope(" gtag", nullptr, &mod_strings, kScopeTag, 32);
  if (file_ordinary && cpp) file_ordinary->companion_tag = file_tag;
  if (xtag) xtag->significant_length = significant_length;
  current_ordinary = file_ordinary;
  current_tag = file_tag;
  label_scope = nullptr;
}

void SymbolTable::end_module() {
  while (!blocks_.empty()) close_block();
  if (file_ordinary) close_scope(file_ordinary);
  if (file_tag) close_scope(file_tag);
  current_ordinary = current_tag = nullptr;
  // Comes last because the names of the scopes and symbols closed above lie in this pool.
  mod_strings.clear();
}

void SymbolTable::open_block(bool function_body) {
  // Tested before the push and for equality, so the message comes when a 16th block is opened
  // inside 15 others, and not again for deeper ones. It applies to C only.
  if (!cpp && static_cast<int>(blocks_.size()) == kBlockLimit)
    issue(&messages, Msg::AnsiLimitExceeded, {"15", "", "nested blocks"});
  // Saves the current scopes before they are replaced; close_block restores exactly these.
  blocks_.push_back({current_ordinary, current_tag, label_scope, function_body});
  Scope* ord = new_scope("", current_ordinary, &mod_strings, 0);
  Scope* tag = new_scope("", current_tag, &mod_strings, kScopeTag);
  if (ord && cpp) ord->companion_tag = tag;
  current_ordinary = ord;
  current_tag = tag;
  // Labels belong to the whole function, so inner blocks keep the function's label scope, which
  // has no enclosing scope.
  if (function_body) label_scope = new_scope("", nullptr, &mod_strings, 0);
}

void SymbolTable::close_block() {
  if (blocks_.empty()) return;
  BlockState b = blocks_.back();
  blocks_.pop_back();
  // close_scope nulls the current pointers, so the saved ones are restored only after the closing.
  // The label scope is closed only by the block that opened it.
  if (current_ordinary) close_scope(current_ordinary);
  if (current_tag) close_scope(current_tag);
  if (b.function_body && label_scope) close_scope(label_scope);
  current_ordinary = b.ordinary;
  current_tag = b.tag;
  label_scope = b.label;
}

}  // namespace skern1
