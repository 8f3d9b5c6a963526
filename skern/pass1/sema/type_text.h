// Type and declaration text: the small template language that assembles
// declarator texts, the inside-out printing of a type around an optional
// declarator name, parameter list texts and tag texts. Records, messages
// and the declaration output show types through here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "messages.h"
#include "symbols.h"
#include "types.h"

namespace skern1 {

class TypeText {
 public:
  TypeText(const TypeTable& types, const SymbolTable& symbols, MessageLayer& messages)
      : types_(types), symbols_(symbols), messages_(messages) {}

  // The template language: characters are copied; $s and $p take the next
  // argument ($p in parentheses when it holds a '*' outside parentheses),
  // $A/$a and $M/$m the qualifier and memory-model names of `qual`, and $T
  // trims trailing blanks at the end.
  std::string assemble(std::string_view tmpl, std::initializer_list<std::string_view> args,
                       std::uint32_t qual = 0) const;

  // The text of a declaration of `declarator` with type `type`; with an
  // empty declarator the text of the type alone.
  std::string type_text(std::int32_t type, std::string_view declarator = {}) const;
  void append_type(std::string& out, std::int32_t type) const { out.append(type_text(type)); }
  // "void" for an empty prototype, the parameter types joined by ", ",
  // "..." at the variable-argument position; at most `limit` parameters.
  std::string parameter_list_text(std::int32_t function_type, int limit = 1000) const;
  // "struct S", or an unnamed tag as its members in braces.
  std::string tag_text(std::int32_t type, bool keyword = true) const;
  // The members of a struct or union ("{int a;char b;}") or the
  // enumerators of an enum ("{A,B = 5,C}").
  std::string member_list_text(std::int32_t type) const;

  // Depth of tag texts being printed (an unnamed tag inside its own member
  // list prints as "{...}").
  mutable int tag_depth = 0;

 private:
  const TypeTable& types_;
  const SymbolTable& symbols_;
  MessageLayer& messages_;
};

}  // namespace skern1
