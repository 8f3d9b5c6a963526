// The parser of skern1: recursive descent over the preprocessor's token
// stream. One module at a time it reads the external declarations, types
// them through the type table, enters their symbols in the scopes, parses
// and walks every expression for its usage events, and reads statements
// with their control-flow state. It meets the lexer, the record writer and
// the message layer only through their interfaces.
//
// The parts live in one file each: parser.cpp (tokens, look-ahead,
// resynchronisation, the module), decl.cpp (specifiers, declarators,
// declarations and definitions), tags.cpp (struct, union and enum),
// linkage.cpp (redeclaration and the cross-module scopes), expr.cpp
// (expressions and their types), usage.cpp (the usage walk) and stmt.cpp
// (statements).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "evaluation_order.h"
#include "expr.h"
#include "function_semantics.h"
#include "lexer.h"
#include "messages.h"
#include "operator_checks.h"
#include "options.h"
#include "pp_tables.h"
#include "records.h"
#include "statements.h"
#include "symbol_records.h"
#include "symbols.h"
#include "type_text.h"
#include "types.h"

namespace skern1 {

// The keywords; keywords.def gives their spellings.
enum class Kw : std::uint8_t {
  None,
  Auto,
  Break,
  Case,
  Char,
  Const,
  Continue,
  Default,
  Do,
  Double,
  Else,
  Enum,
  Extern,
  Float,
  For,
  Goto,
  If,
  Inline,
  Int,
  Long,
  Register,
  Restrict,
  Return,
  Short,
  Signed,
  Sizeof,
  Static,
  Struct,
  Switch,
  Typedef,
  Union,
  Unsigned,
  Void,
  Volatile,
  While,
  Bool,
  Wchar,
  Class,
  Complex,
  Atomic,
  Alignas,
  Alignof,
  Noreturn,
  StaticAssert,
  ThreadLocal,
  Generic,
  Typeof,
  Attribute,
  Asm,
  Extension,
  LocalLabel,
  AutoType,
  RealPart,
  ImagPart,
  Int128,
  Float128,
  Float32,
  Float64,
  VaList,
  BuiltinOffsetof,
  BuiltinTypesCompatible,
  BuiltinVaArg,
  Cdecl,
  Stdcall,
  Fastcall,
  // C++
  Namespace,
  Using,
  Public,
  Private,
  Protected,
  Virtual,
  Friend,
  Operator,
  This,
  New,
  Delete,
  True,
  False,
  Nullptr,
  Explicit,
  Mutable,
  StaticCast,
  DynamicCast,
  ConstCast,
  ReinterpretCast,
  Typename,
  Template,
  Try,
  Catch,
  Throw,
  Constexpr,
  Noexcept,
  Decltype,
  Typeid,
};

// A token kept for look-ahead: the lexer's token points into its line
// buffer, which the next token may overwrite.
struct ParseToken {
  TokKind kind = TokKind::End;
  Op op = Op::None;
  NumType num_type = NumType::Int;
  Kw kw = Kw::None;
  std::uint8_t white = 0;
  std::uint8_t len = 0;
  std::uint64_t int_value = 0;
  double float_value = 0;
  std::uint32_t string_length = 0;  // bytes of a string literal's value
  long line = 0;
  FileEntry* file = nullptr;
  int column = 0;
  int first_column = 0;
  long written_line = 0;      // the line the token is written on (a macro's name)
  int indent = 0;             // indentation of the line the token is written on
  bool line_start = false;    // the first token written on its line
  bool in_expansion = false;  // a macro expansion's token after its first
  char text[kMaxIdent + 1] = {};

  std::string_view name() const { return {text, len}; }
  bool is(TokKind k) const { return kind == k; }
  bool is_op(Op o) const { return kind == TokKind::Operator && op == o; }
};

// Keywords that may begin or continue declaration specifiers.
bool is_specifier_keyword(Kw k);

// Where a declaration stands.
enum class DeclContext : std::uint8_t { File, Block, Parameter, Member, OldStyleParameter };

// The declaration specifiers once combined.
struct DeclSpec {
  std::int32_t type = 0;      // the base type, qualifiers applied
  Kw storage = Kw::None;      // Typedef, Extern, Static, Auto, Register
  bool thread_local_ = false;
  bool is_inline = false;
  bool noreturn = false;
  bool any = false;           // some specifier was read
  bool type_given = false;    // a type specifier was read
  bool implicit_int = false;  // only modifiers or storage: int
  Symbol* tag = nullptr;      // the tag a struct/union/enum specifier named
  bool tag_body = false;      // the specifier had a body
  bool ends_here = false;     // the declaration ends after the specifiers, silently
  // C++ function specifiers.
  bool is_virtual = false;
  bool is_explicit = false;
  bool is_friend = false;
};

// One derivation of a declarator, from the name outwards.
struct DeclOp {
  TypeKind kind;
  std::uint32_t qual;
  std::int32_t extra;         // array dimension, parameter list
};

// A parameter read with a function declarator.
struct ParamInfo {
  const char* name;           // in the module's strings, null when unnamed
  std::int32_t type;
  long line;
  FileEntry* file;
  bool is_register;
  bool declared_array = false;  // written as an array, adjusted to a pointer
};

constexpr int kMaxDeclOps = 48;

// Declaration flags the parser adds: the function does not return
// (_Noreturn, the noreturn attribute).
constexpr std::uint32_t kDeclNoreturn = 0x100000;
// A parameter written as an array (its type is the adjusted pointer).
constexpr std::uint32_t kDeclArrayParameter = 0x800000;
// C++: a function that overloads an earlier one of its name.
constexpr std::uint32_t kDeclOverload = 0x400000;
// C++: the symbol is a struct, union, class or enum tag (a C++ type name).
constexpr std::uint32_t kDeclTagName = 0x200000;
// Class-member flags of C++ members.
constexpr std::uint32_t kMemberConstructor = 0x08;
constexpr std::uint32_t kMemberDestructor = 0x10;
constexpr std::uint32_t kMemberVirtual = 0x20;
// Auxiliary record tag: aux is the symbol whose records stand for this one
// (the cross-module symbol, the enumerator of the enumeration's scope).
constexpr std::uint16_t kAuxRecordAs = 2;
// Auxiliary record tag: aux is the member Scope of a namespace.
constexpr std::uint16_t kAuxNamespaceScope = 3;
// Auxiliary record tag: aux holds the number of the first parameter with a
// default argument (C++ functions).
constexpr std::uint16_t kAuxDefaults = 4;

struct Declarator {
  char name[kMaxIdent + 1] = {};
  std::uint8_t name_len = 0;
  long line = 0;
  FileEntry* file = nullptr;
  DeclOp ops[kMaxDeclOps];
  int nops = 0;
  std::int32_t type = 0;
  // The parameters of the function part next to the name: those a
  // definition declares in its body's scope.
  int params_begin = 0, params_end = 0;
  bool has_params = false;
  bool old_style = false;     // an identifier list
  bool noreturn = false;      // __attribute__((noreturn))
  // C++: the class or namespace that qualifies the name (A::b), and what
  // the name is.
  Scope* qualifier = nullptr;
  bool global_qualified = false;  // ::b
  bool constructor = false;       // C() or ~C(): no return type
  bool destructor = false;
  bool conversion = false;        // operator T()
  std::uint32_t member_cv = 0;    // const/volatile after a member function's parameters
  bool pure = false;              // = 0
  std::int32_t conversion_type = 0;  // the type a conversion function converts to
  int first_default = -1;         // the first parameter with a default argument, -1 none

  std::string_view text() const { return {name, name_len}; }
};

// Where a value is converted to a target type: the contexts that messages
// name "assignment", "initialization", "return", "arg. 'this'" and
// "arg. no. n" (n from 1).
enum ConversionContext : int {
  kConvReturn = -3,
  kConvInitialization = -2,
  kConvAssignment = -1,
  kConvThis = 0,
};

// The target of a full expression whose value is converted.
struct ConversionTarget {
  std::int32_t type = 0;
  int context = kConvAssignment;
  const Symbol* symbol = nullptr;   // the symbol receiving the value, when known
};

// Where a brace initializer's next element goes: an array's elements, a
// struct's members in order (a union's first), a scalar's one value.
struct InitCursor {
  std::int32_t type = 0;        // the type the brace list initializes
  TypeKind kind = TypeKind::None;
  Scope* members = nullptr;
  Symbol* member = nullptr;     // the member the next element initializes
  int index = 0;                // elements read
  bool lost = false;            // the list left what the cursor follows
};

// The name a message gives a conversion context; `buf` holds a numbered one.
std::string_view conversion_context_name(int context, char (&buf)[24]);
// Names the compilers predeclare (__builtin_, __sync_, __atomic_).
bool is_builtin_name(std::string_view name);

// Significant bits of a value (ExprNode::bits and sign).
struct SignificantBits {
  int bits;
  bool negative;   // the value may be negative
};

// C++ access of a member or a base: private 1, protected 2, public 6.
enum : int { kAccessPrivate = 1, kAccessProtected = 2, kAccessPublic = 6 };

// One base class of a class.
struct BaseEntry {
  std::int32_t type;          // the base's class type
  int access;
  bool is_virtual;
  Symbol* tag;                // its tag's cross-module symbol, for the records
};

// What a C++ class keeps beside its member scope (the scope's class_info).
struct ClassInfo {
  std::vector<BaseEntry> bases;
  std::vector<Symbol*> friend_functions;
  std::vector<Symbol*> friend_classes;
  Scope* outer = nullptr;     // the class this one is nested in
  Symbol* tag = nullptr;      // the class's tag (its cross-module symbol)
  bool has_data = false;      // a non-static data member, or a base that has one
};

// A member function body read inside its class: its tokens, analysed once
// the outermost class being defined is complete.
struct PendingBody {
  Symbol* fn;
  Scope* cls;
  long line;                  // the declarator's
  FileEntry* file;
  std::vector<ParamInfo> params;
  std::vector<ParseToken> tokens;
};

// Counts the parser keeps for the benchmark and the tests.
struct ParseCounts {
  long declarations = 0;
  long functions = 0;
  long expressions = 0;
  long syntax_errors = 0;
};

class Parser {
 public:
  Parser(Pass1Settings& settings, MessageLayer& messages, SymbolTable& symbols,
         SymbolRecordWriter& records, TypeTable& types, TypeText& text);
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Reads one module from the lexer to its end.
  void parse_module(Lexer& lexer, bool cpp);
  // Called every 256 tokens (the interrupt test of the run).
  void (*tick)(void*) = nullptr;
  void* tick_data = nullptr;
  // Called with every token the lexer hands over, in order.
  void (*on_token)(void*, const Token&) = nullptr;

  ParseCounts counts;
  // Names files in message texts (the file of a symbol's declaration).
  FileTable* files = nullptr;
  // The reserved words in force: the memory-model and calling-convention
  // words among them are read as modifiers.
  const ReservedWordTable* reserved_words = nullptr;

 private:
  // ---------------------------------------------------------- parser.cpp
  const ParseToken& cur() const { return ring_[head_]; }
  const ParseToken& peek() { return peek_at(1); }
  const ParseToken& peek_at(int k);  // the k-th token after the current one (k < kRing)
  void advance();
  bool at(TokKind k) const { return cur().kind == k; }
  bool at_kw(Kw k) const { return cur().kind == TokKind::Identifier && cur().kw == k; }
  bool accept(TokKind k);
  bool expect(TokKind k, const char* spelling);
  void fill(ParseToken& t);
  void sync_position();
  Kw keyword(std::string_view name) const;
  void syntax_error(const char* expected);
  // From an opening bracket past its partner; with `read_enums`, the enum
  // specifiers inside are read (a struct body passed over again).
  void skip_balanced(bool read_enums = false);
  void resync(bool declaration);
  void resync_declaration() { resync(true); }   // to the next ';' or '}' at this depth
  void resync_statement() { resync(false); }
  void external_declaration();
  void skip_attributes(Declarator* d = nullptr);
  void attribute_list(Declarator* d, TokKind open, TokKind close);
  bool at_standard_attribute();
  void skip_asm();
  void static_assert_declaration();

  // ------------------------------------------------------------ decl.cpp
  bool starts_declaration();
  bool is_typedef_name(std::string_view name) const;
  Symbol* typedef_symbol(std::string_view name) const;
  bool declaration_specifiers(DeclSpec& ds, DeclContext ctx);
  std::int32_t combine_base(int base_kind, int signs, int unsigneds, int shorts, int longs,
                            std::int32_t named_type);
  std::int32_t typeof_specifier();
  void declarator(Declarator& d, bool abstract_allowed, int depth = 0);
  void declarator_suffixes(Declarator& d, DeclOp* ops, int& nops, int depth);
  void pointer_part(DeclOp* ops, int& nops);
  std::int32_t parameter_list(Declarator& d, bool next_to_name);
  std::int32_t apply_declarator(std::int32_t base, const Declarator& d);
  std::int32_t type_name();
  void declaration(DeclContext ctx);
  bool initializer_allowed(const DeclSpec& ds, bool function) const;
  void default_value();
  void init_declarators(DeclSpec& ds, DeclContext ctx, bool first_may_be_definition);
  Symbol* declare(const DeclSpec& ds, Declarator& d, DeclContext ctx, bool definition,
                  bool has_initializer);
  SymbolKind storage_kind(const DeclSpec& ds, std::int32_t type, DeclContext ctx, Symbol& sym);
  void count_external_identifier();
  void declaration_event(Symbol& sym, const DeclSpec& ds, bool has_initializer, long line);
  void function_definition(DeclSpec& ds, Declarator& d, DeclContext ctx);
  bool nested_function_allowed(DeclContext ctx) const;
  void old_style_parameters(Declarator& d);
  void initializer(Symbol* target, std::int32_t type);
  int brace_initializer(std::int32_t type);
  void typedef_declared(Symbol& sym, std::int32_t type);

  // ------------------------------------------------------- modifiers.cpp
  std::uint32_t modifier_here();
  std::uint32_t read_modifier(std::uint32_t modifier);

  // ------------------------------------------------------------ tags.cpp
  std::string tag_head(long& line);
  std::int32_t struct_specifier(DeclSpec& ds, DeclContext ctx);
  std::int32_t enum_specifier(DeclSpec& ds);
  Symbol* tag_symbol(std::string_view name, TypeKind kind, bool defining, bool forward,
                     long line);
  bool reuse_definition(Symbol& tag, TypeKind kind);
  Scope* definition_scope(Symbol& tag, TypeKind kind);
  void struct_body(Symbol& tag, TypeKind kind);
  void member_declaration(Scope* members, TypeKind kind, struct Layout& layout);
  void member_storage_check(const DeclSpec& ds);
  void anonymous_member_check(TypeKind k);
  void member_type_checks(std::string_view name, std::int32_t type, TypeKind aggregate);
  void c_base_clause();
  void closing_brace_line_check();
  void inline_agreement(const Symbol& earlier, const Symbol& sym, bool is_inline);
  bool prototype_conflict(const Symbol& earlier, const Symbol& sym);
  void compare_with_cross_module_tag(Symbol& local);
  void extern_of_incomplete_check(std::int32_t type);
  void size_typedef_check(std::string_view name, std::int32_t type);
  std::int32_t small_signed_bit_field(std::int32_t type, std::int64_t width, std::uint32_t bits_per_byte);
  void enum_body(Symbol& tag);
  void enum_body_again(Symbol& tag);
  void enumerator_list(Symbol& tag, Scope* members, bool again);
  Symbol* enter_enumerator(Scope* members, std::string_view name, std::int32_t value,
                           std::int32_t type, long line);
  void definition_records(Symbol& tag, TypeKind kind);
  std::string anonymous_tag_name(long line) const;

  // --------------------------------------------------------- linkage.cpp
  void register_external(Symbol& local, bool typedef_name);
  void register_tag(Symbol& local, TypeKind kind, int anonymous);
  void merge_type(Symbol& sym, std::int32_t type, bool definition);
  void set_kind(Symbol& sym, SymbolKind kind, bool typedef_semantics = false);
  std::string location_of(const Symbol& sym) const;
  std::string location_at(int file, long line) const;
  Symbol& record_symbol(Symbol& sym) const;

  // ------------------------------------------------------------ expr.cpp
  ExprNode* node(std::uint16_t op, std::int32_t type, ExprNode* first = nullptr,
                 ExprNode* second = nullptr);
  ExprNode* expression();                      // a comma expression
  ExprNode* assignment_expression();
  ExprNode* conditional_expression();
  ExprNode* binary_expression(int min_precedence);
  ExprNode* cast_expression();
  ExprNode* unary_expression();
  ExprNode* postfix_expression();
  ExprNode* primary_expression();
  ExprNode* postfix_tail(ExprNode* e);
  ExprNode* name_expression();
  ExprNode* call(ExprNode* fn);
  ExprNode* member(ExprNode* object, bool arrow);
  ExprNode* sizeof_expression(bool align);
  ExprNode* builtin_offsetof();
  ExprNode* generic_selection();
  ExprNode* statement_expression();
  ExprNode* constant(std::int64_t value, std::int32_t type);
  ExprNode* binary(std::uint16_t op, ExprNode* l, ExprNode* r);
  ExprNode* unary(std::uint16_t op, ExprNode* operand);
  ExprNode* compound_literal(std::int32_t type);
  std::int32_t arithmetic_type(std::int32_t a, std::int32_t b) const;
  std::int32_t promoted(std::int32_t t) const;
  std::int32_t value_type(std::int32_t t);     // arrays and functions decay
  void fold(ExprNode* n) const;
  Symbol* implicit_function(std::string_view name, long line);
  Symbol* builtin_function(std::string_view name);
  Symbol* undeclared_identifier(std::string_view name, long line);
  // Parses and walks a full expression in a context, its value converted
  // to `target` when one is given; returns its root (valid until the next
  // full expression).
  ExprNode* full_expression(std::uint32_t root_flags, bool comma = true,
                            const ConversionTarget* target = nullptr);
  // A constant expression's value (0 and `ok` false when it is not one).
  std::int64_t constant_expression(bool* ok = nullptr);

  // ----------------------------------------------------------- usage.cpp
  void walk(ExprNode* n, std::uint32_t f);
  void walk_call(ExprNode* n, std::uint32_t f);
  void walk_chain(ExprNode* n, std::uint32_t left, std::uint32_t right, std::uint32_t outer_right);
  void name_event(ExprNode* n, std::uint32_t f);
  int event_code(const ExprNode* n, std::uint32_t f) const;
  std::uint32_t deref_bits(std::uint32_t f, const ExprNode* operand, const ExprNode* result) const;
  void record_event(int code, Symbol& sym, long line);

  // -------------------------------------------------- significant_bits.cpp
  SignificantBits type_bits(std::int32_t type) const;
  SignificantBits significant_bits(const ExprNode* n) const;
  SignificantBits bits_in(SignificantBits b, std::int32_t type) const;
  // Stores the significant bits of an operator's integral result.
  void track_bits(ExprNode* n) const;

  // ------------------------------------------------------- conversions.cpp
  // The conversion checks of a value converted to `target` in `context`.
  void convert(ExprNode* source, std::int32_t target, int context, const Symbol* target_symbol);
  bool convert_arithmetic(ExprNode* source, std::int32_t source_type, std::int32_t target,
                          int context);
  bool convert_pointer(ExprNode* source, std::int32_t source_type, std::int32_t target,
                       int context, const Symbol* target_symbol);
  std::uint32_t pointer_difference(std::int32_t target_pointee, std::int32_t source_pointee) const;
  void auto_address_checks(const ExprNode* source, std::int32_t target, int context,
                           const Symbol* target_symbol);
  void type_mismatch(std::int32_t target, std::int32_t source_type, int context);
  // The usual arithmetic conversions of a binary operator's operands
  // (912, 573, 574, 737).
  void binary_conversions(ExprNode* n);

  // ----------------------------------------------- initializer_targets.cpp
  InitCursor init_cursor(std::int32_t type) const;
  std::int32_t cursor_target(const InitCursor& c) const;
  void cursor_next(InitCursor& c) const;
  void cursor_member(InitCursor& c, std::string_view name) const;
  void initialize_element(InitCursor& c, ExprNode* e);

  // ------------------------------------------------------- call_checks.cpp
  // A call once its arguments are read: 793, 746, 118, 119, and each
  // argument converted to its parameter (730, 932, 933).
  void check_call(ExprNode* call);
  // The flags an argument is walked with: reference or value, the escape
  // bits of its parameter, the callee's semantic bits.
  std::uint32_t argument_flags(std::int32_t function_type, const FunctionRule* rule, int number) const;
  void argument_semantics(const ExprNode* call, const ExprNode* argument, std::uint32_t flags,
                          int number);
  const FunctionRule* function_rule(const ExprNode* call);
  bool library_symbol(const Symbol& s) const;
  // The function type a call's function expression has (through a
  // pointer), 0 when it is not a function.
  std::int32_t called_function_type(const ExprNode* call) const;

  // ------------------------------------------------------------ stmt.cpp
  void function_body(Symbol& fn, const Declarator& d);
  void compound_statement(bool opens_block);
  void block_item();
  void statement();
  void if_statement();
  void while_statement();
  void do_statement();
  void for_statement();
  // ----------------------------------------------------------- lambda.cpp
  bool at_lambda();
  ExprNode* lambda_expression();
  void lambda_captures();
  void lambda_body(std::int32_t returns);
  std::int32_t closure_type();
  void declare_parameters(const Declarator& d);
  void range_for_rest();
  void using_enum();
  bool deduced_type_here(const DeclSpec& ds, const Declarator& d) const;
  void deduced_declaration(DeclSpec& ds, Declarator& d, DeclContext ctx);
  void goto_statement();
  void label(std::string_view name, long line);
  Symbol* label_symbol(std::string_view name);
  void asm_statement();
  void try_statement();
  void handler_parameter();
  bool attribute_statement();
  ExprNode* condition(const char* keyword);
  void constant_condition(const ExprNode* c, const char* keyword);
  // Reachability: before a statement (527 when the point cannot be
  // reached), and whether a full expression statement ends the flow (a
  // call of a function that does not return).
  void check_reachable(bool exempt);
  bool ends_flow() const;
  void take_unreachable_mark();
  void loop_body(Kw keyword, bool constant_true);
  ControlEntry* innermost(bool switch_only);

  // ------------------------------------------------- switch_statement.cpp
  void switch_statement();
  void case_label();
  void case_value(ControlEntry& sw, const ExprNode& low, std::int64_t high);
  void switch_end(const ControlEntry& sw);
  std::int32_t enumeration_of(std::int32_t type) const;

  // ------------------------------------------------------ return_mode.cpp
  void return_statement();
  void body_return_mode(ReturnMode mode, bool at_end = false);
  void call_return_mode(const ExprNode* call, std::uint32_t f);

  // ------------------------------------------------------ indentation.cpp
  void check_indentation(bool equal_column_allowed);
  void open_indentation();
  void close_indentation();

  // ------------------------------------------------------- cxx_decl.cpp
  bool cxx_specifier(DeclSpec& ds);
  Symbol* cxx_type_symbol(std::string_view name) const;
  Symbol* injected_class_name(Symbol* s) const;
  Scope* lookup_class() const;
  Scope* scope_named_by(Symbol* s) const;
  Symbol* name_in(Scope* in, std::string_view name);
  int qualified_type_ahead(std::int32_t* type, Symbol** named, int start = 0);
  const ParseToken& token_at(int k) { return k == 0 ? cur() : peek_at(k); }
  Scope* qualifier_prefix(bool* global);
  bool constructor_ahead();
  bool cxx_declarator_name(Declarator& d);
  void operator_name(Declarator& d);
  void set_declarator_name(Declarator& d, std::string_view name, long line, FileEntry* file);
  bool member_pointer_part(DeclOp* ops, int& nops);
  void function_qualifiers(Declarator& d);
  Symbol* declare_qualified(const DeclSpec& ds, Declarator& d, bool definition);
  void namespace_definition();
  void close_namespaces();
  void using_declaration();
  void linkage_specification();
  void template_declaration();
  void linkage_agreement(const Symbol& earlier, const Symbol& local, bool c_here, bool typedef_name);
  std::string linker_name(std::string_view name) const;
  std::string tag_linker_name(std::string_view name) const;
  ExprNode* name_node(Symbol* s, long line);
  void reference_initialization_check(const Declarator& d, const DeclSpec& ds, DeclContext ctx,
                                      bool has_initializer);
  void no_data_members_check(const Symbol& sym, const DeclSpec& ds, DeclContext ctx);
  void member_function_body(Symbol& fn, const Declarator& d);
  bool parameter_list_ahead();
  Symbol* overload_of(Scope* scope, Symbol& first, std::int32_t type);
  void note_default_arguments(Symbol& fn, const Declarator& d);
  int required_arguments(const Symbol* fn, int parameters);
  void choose_overload(ExprNode* call);
  Scope* scope_holding(const Symbol& s) const;
  bool derives_from(std::int32_t derived, std::int32_t base) const;
  bool arguments_match(const ExprNode* call, const ParamList& params);
  void direct_initializer(std::int32_t type);

  // -------------------------------------------------------- classes.cpp
  ClassInfo* class_info(Scope* cls);
  Scope* class_scope_of(std::int32_t type) const;
  Symbol* class_member_lookup(Scope* cls, std::string_view name, bool outer, Scope** found_in,
                              int depth = 0);
  void begin_class(Symbol& tag, Scope* members, struct Layout& layout);
  void base_clause(Scope* members, bool is_class, struct Layout& layout);
  void end_class(Symbol& tag, Scope* members);
  bool class_member_special(Scope* members);
  void friend_declaration(Scope* members);
  int cxx_member(Scope* members, DeclSpec& ds, Declarator& d, std::int32_t type);
  void data_member_declared(Scope* members, Symbol& m);
  void type_symbol_used(Symbol& s, long line, bool as_qualifier = false);
  Symbol* member_function(Scope* members, const DeclSpec& ds, const Declarator& d,
                          std::int32_t type);
  void record_member_body(Symbol& fn, Scope* members, const Declarator& d);
  void record_braces(std::vector<ParseToken>& out);
  void replay_pending_bodies();
  void member_initializers();
  void class_definition_records(Symbol& tag);
  Scope* enumerator_scope() const;
  Scope* nested_tag_scope() const;
  Symbol* cxx_tag_lookup(std::string_view name) const;

  // ------------------------------------------------------- cxx_expr.cpp
  ExprNode* cxx_primary(bool* handled);
  ExprNode* qualified_name_expression();
  ExprNode* this_expression();
  ExprNode* new_expression();
  ExprNode* delete_expression();
  ExprNode* cxx_cast();
  ExprNode* functional_cast(Symbol& type_symbol);
  ExprNode* member_pointer_selection(ExprNode* object, bool arrow);
  ExprNode* call_of(Symbol* fn, ExprNode* args, std::int32_t type);
  std::int32_t unreferenced(std::int32_t t) const;
  void predeclare_allocation();

  // Called where the parser recurses (an operand, a statement, a block, a
  // brace initializer, a member list, a parameter list, typeof, a node of
  // the usage walk): once the recursion holds kStackBudget bytes of stack
  // the run ends with the fatal stack overflow, before the machine's stack
  // runs out, however the nesting is made.
  void check_stack();
  static constexpr std::uintptr_t kStackBudget = std::uintptr_t{4} << 20;

  // ---------------------------------------------------------------- state
  Pass1Settings& settings_;
  MessageLayer& messages_;
  SymbolTable& symbols_;
  SymbolRecordWriter& records_;
  TypeTable& types_;
  TypeText& text_;
  NodePool nodes_;
  OperatorChecks checks_;           // the operator checks of expression typing
  EvaluationOrder order_;           // 564 at assignments and calls
  Lexer* lexer_ = nullptr;
  bool cpp_ = false;

  static constexpr int kRing = 16;
  ParseToken ring_[kRing];
  int head_ = 0;
  int ahead_ = 0;                   // tokens read beyond the current one
  unsigned tokens_ = 0;
  long written_line_ = 0;           // the line the last token read is written on
  const FileEntry* written_file_ = nullptr;

  std::vector<ParamInfo> params_;   // parameters of the declarators being read
  long param_list_begin_ = -1;      // first parameter of the list being read
  Symbol* function_ = nullptr;      // the function whose body is read
  std::int32_t return_type_ = 0;
  int struct_depth_ = 0;
  int expression_depth_ = 0;
  int sizeof_depth_ = 0;            // no events inside sizeof
  int statement_depth_ = 0;
  std::uintptr_t stack_base_ = 0;   // the stack at the module's start
  std::vector<ExprNode*> walk_chain_;  // operators of the chains being walked
  int anonymous_tags_ = 0;
  int external_identifiers_ = 0;    // extern and static declarations of the module
  std::int32_t last_statement_type_ = 0;  // value of a statement expression
  std::vector<ControlEntry> control_;     // open loops and switches
  std::vector<CaseRange> cases_;          // the cases of the open enumeration switches
  std::vector<IndentEntry> indents_;      // open control statements
  FlowState flow_;
  // Return modes by cross-module function symbol, for the run.
  std::unordered_map<const Symbol*, ReturnNote> return_notes_;
  ExprNode last_value_{};           // root of the last full expression
  Symbol* last_call_ = nullptr;     // the function a last full expression's root called
  std::unordered_set<std::string> reported_builtins_;  // unknown __builtin_ names
  FunctionSemantics semantics_;     // built-in and -function semantics of functions

  // C++ context.
  std::vector<Scope*> class_stack_;  // the classes being defined, innermost last
  std::vector<int> access_stack_;    // the current access in each of them
  Scope* member_class_ = nullptr;    // class of the member function whose body is read
  bool direct_init_allowed_ = false; // the declarator may be followed by (initializers)
  // C++ for: the declaration may be a range-for's variable (for (T x : r)),
  // and whether it was one.
  bool range_for_allowed_ = false;
  bool in_lambda_ = false;           // reading a lambda's body
  bool range_for_variable_ = false;
  bool scoped_enum_ = false;         // the tag head just read was enum class
  bool entering_scoped_enum_ = false;  // its enumerators stay in its scope
  long declaring_line_ = 0;          // the declarator being declared
  const FileEntry* declaring_file_ = nullptr;
  bool linkage_c_ = false;           // inside extern "C"
  std::string name_prefix_;          // "N::" inside namespace N: the linker names
  std::vector<PendingBody> pending_bodies_;
  const std::vector<ParseToken>* replay_ = nullptr;  // tokens read instead of the lexer's
  std::size_t replay_pos_ = 0;
  std::vector<std::unique_ptr<ClassInfo>> class_infos_;
  std::vector<Scope*> namespace_scopes_;  // this module's namespace scopes, in creation order
  Symbol* operator_new_ = nullptr;
  Symbol* operator_delete_ = nullptr;
};

}  // namespace skern1
