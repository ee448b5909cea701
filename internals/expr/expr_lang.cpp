// The expression language: lexer, bracket matcher, parser into a prefix node array, evaluator of
// constants, inlets and operators, and the diagnostic printer.
//
// Compiling: the lexer turns the text into tokens; the matcher pairs brackets, turns "-" into
// negation where it stands before an operand, and resolves names followed by "[" into tables and
// by "(" into functions; the parser writes the nodes of each span in prefix order, splitting at
// its rightmost operator of the lowest level. Evaluation walks the nodes recursively and never
// allocates. Compiling refuses a text nested deeper than kMaxDepth levels (groups, calls, tables and
// operators each add one), so that neither it nor the evaluation can run out of stack.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "expr/expr_internal.h"
#include "obj/atom_internal.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// match() tests this before it enters a bracket and parse() tests it per span. run() and skip()
// have no depth check of their own, so the nesting of the nodes they recurse over is bounded only
// here.
constexpr int kMaxDepth = 256;

// Level in the bits from 16 up, number in the low 16. OP_ADD has level 11 and number 17, so it
// packs to 0xB0011.
constexpr t_atom_ulong pack_op(t_atom_ulong level, t_atom_ulong num) { return (level << 16) | num; }
constexpr t_atom_ulong op_level(t_ptr_int packed) {
  return (static_cast<t_atom_ulong>(packed) >> 16) & 0xffffu;
}
constexpr int op_num(t_ptr_int packed) { return static_cast<int>(packed & 0xffff); }

// The level of each operator number (index = number).
constexpr t_atom_ulong kLevel[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  8,  9,  9,  9,  9,
                                   10, 10, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 14};

// num indexes kLevel without a check, so it must be one of the e_ex_op numbers. The negation token
// gets level 13 this way, above the 11 of the subtraction it replaces.
ex_ex op_token(int num) {
  ex_ex t;
  t.ex_cont.v_word = 0;
  t.ex_cont.v_word = static_cast<t_ptr_int>(pack_op(kLevel[num], static_cast<t_atom_ulong>(num)));
  t.ex_type = ET_OP;
  return t;
}

// The type is tested first, because in other tokens the same word holds a number, a pointer or an
// inlet index.
bool is_op(const ex_ex *t, int num) { return t->ex_type == ET_OP && op_num(t->ex_cont.v_word) == num; }
bool is_unary(int num) { return num == OP_NEG || num == OP_NOT || num == OP_LNOT; }

// Null for a number outside the table, which ex_print() reports as a bad operator. OP_SUB and
// OP_NEG share "-", so a printed expression does not tell them apart.
const char *op_text(int num) {
  static const char *const kText[] = {
      nullptr, ";",  ",", "||", "&&", "|", "^", "&", "!=", "==", ">=", ">", "<=", "<",
      ">>",    "<<", "-", "+",  "%",  "/", "*", "-", "~",  "!",  "]",  "[", ")",  "("};
  return (num >= 1 && num <= OP_LP) ? kText[num] : nullptr;
}

// "#" counts as part of a name. A point, a blank and characters outside ASCII do not, so they end
// one.
bool is_name_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '#';
}

// ---- Compiler state ----------------------------------------------------------------------------------

struct Compiler {
  // Borrowed. It receives the errors, and lexing also writes the inlet types into its exp_var
  // slots.
  t_expr *e;
  const char *cur;
  // Owned, and it may move whenever push() grows it. Pointers into it are therefore taken only in
  // match(), after the last token is in.
  ex_ex *toks = nullptr;
  t_atom_long count = 0;
  t_atom_long cap = 0;
  std::vector<char *> names;  // name texts, freed when compiling ends

  // Runs on every return from ex_new(), so the error paths there need no cleanup of tokens or
  // names. The names can go because match() replaces each ET_STR token by a symbol or a function
  // row, or refuses the text; no finished node points at them.
  ~Compiler() {
    for (char *n : names) sysmem_freeptr(n);
    if (toks) sysmem_freeptr(toks);
  }
  bool push(const ex_ex &t) {
    if (count == cap) {
      // The capacity starts at 200 tokens and doubles: 200, 400, 800.
      const t_atom_long ncap = cap ? cap * 2 : 200;
      void *p = toks ? sysmem_resizeptr(toks, static_cast<t_ptr_size>(ncap) * sizeof(ex_ex))
                     : sysmem_newptr(static_cast<t_ptr_size>(ncap) * sizeof(ex_ex));
      if (!p) {
        ex_error(e, "out of memory");
        return false;
      }
      toks = static_cast<ex_ex *>(p);
      cap = ncap;
    }
    toks[count++] = t;
    return true;
  }
};

// ---- Lexer -------------------------------------------------------------------------------------------

bool lex_number(Compiler &c, ex_ex *tok) {
  // Kept for the error messages, which show the text from the start of the number to the end of
  // the expression.
  const char *start = c.cur;
  t_atom_ulong base = 10;
  if (c.cur[0] == '0' && (c.cur[1] == 'x' || c.cur[1] == 'X')) {
    base = 16;
    c.cur += 2;
  }
  // Unsigned, so a number with too many digits wraps around instead of running into undefined
  // signed overflow.
  t_atom_ulong iv = 0;
  // d is the weight of the next digit after the point. "2.25" gives 2, then adds 2/10, then 5/100.
  float fv = 0.f, d = 10.f;
  bool isfloat = false;
  for (;; ++c.cur) {
    const unsigned char ch = static_cast<unsigned char>(*c.cur);
    // A quick range test in ASCII order: blanks, "+", "-", "*", ")" and "," lie below ".", and
    // letters past "f" lie above it. Characters inside the range that belong to no number, such as
    // "/" or "<", reach the last else and end it there.
    if (ch < '.' || ch > 'f') break;
    if (ch >= '0' && ch <= '9') {
      if (isfloat) {
        fv += static_cast<float>(ch - '0') / d;
        d *= 10.f;
      } else {
        iv = iv * base + (ch - '0');
      }
    } else if (ch == '.') {
      // A second point, or a point in a hexadecimal number, is an error and not the end of the
      // token.
      if (isfloat || base == 16) {
        ex_error(c.e, "expr: syntax error %s", start);
        return false;
      }
      isfloat = true;
      // The digits read so far become the whole part. With a leading point there are none, so ".5"
      // starts from 0 and ends as 0.5.
      fv = static_cast<float>(static_cast<t_atom_long>(iv));
    } else if ((ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f')) {
      // The letters a to f right after decimal digits are refused, so there is no exponent form:
      // "1e5" is a syntax error.
      if (base == 10 || isfloat) {
        ex_error(c.e, "expr: syntax error %s", start);
        return false;
      }
      // For 0x1F the value goes from 1 to 1 * 16 + 15 = 31.
      iv = iv * 16 + static_cast<t_atom_ulong>((ch >= 'a' ? ch - 'a' : ch - 'A') + 10);
    } else {
      break;
    }
  }
  // The whole word is cleared before the narrower member is set, so no stale bytes remain beside
  // it.
  tok->ex_cont.v_word = 0;
  if (isfloat) {
    tok->ex_type = ET_FLT;
    tok->ex_cont.v_flt = fv;
  } else {
    tok->ex_type = ET_INT;
    tok->ex_cont.v_int = static_cast<t_atom_long>(iv);
  }
  return true;
}

// Declared ahead because lex() and lex_quoted() call each other.
bool lex(Compiler &c, ex_ex *tok);

// Expects the cursor on the "$". The kind letter and a number from 1 must follow, as in "$f3",
// which becomes an ET_FI token with index 2.
bool lex_inlet(Compiler &c, ex_ex *tok) {
  const char *start = c.cur;
  t_atom_ulong kind;
  switch (c.cur[1]) {
    case 'i':
    case 'I':
      kind = ET_II;
      break;
    case 'f':
    case 'F':
      kind = ET_FI;
      break;
    case 's':
    case 'S':
      kind = ET_SI;
      break;
    case '~':
      kind = ET_VI;
      break;
    default:
      ex_error(c.e, "syntax error %s", start);
      return false;
  }
  c.cur += 2;
  ex_ex num;
  // The common number reader is used, so "$i1.5" arrives as a float and is refused just below.
  if (!lex_number(c, &num)) return false;
  if (num.ex_type != ET_INT) {
    ex_error(c.e, "syntax error %s", start);
    return false;
  }
  if (num.ex_cont.v_int < 1 || num.ex_cont.v_int > EXPR_MAX_VARS) {
    ex_error(c.e, "inlet out of range: %s", start);
    return false;
  }
  const t_atom_long index = num.ex_cont.v_int - 1;
  ex_ex &slot = c.e->exp_var[index];
  // The first mention of an inlet fixes its type and later ones must agree: "$i1 + $f1" is
  // refused. The type is stored in the expression itself and outlives this compile; ex_new() does
  // not reset the slots.
  if (slot.ex_type == ET_END) {
    slot.ex_type = kind;
  } else if (slot.ex_type != kind) {
    ex_error(c.e, "inlets can only have one type: %s", start);
    return false;
  }
  tok->ex_cont.v_word = 0;
  tok->ex_cont.v_int = index;
  tok->ex_type = kind;
  return true;
}

// The quotes must enclose exactly one token, either a name or a "$s" inlet. A quoted number is a
// bad symbol name, and "a b" fails because the closing quote is not found right after a.
bool lex_quoted(Compiler &c, ex_ex *tok) {
  const char *start = c.cur;
  ++c.cur;
  if (*c.cur == '"' || *c.cur == '\0') {
    ex_error(c.e, "empty symbol: %s", start);
    return false;
  }
  ex_ex inner;
  if (!lex(c, &inner)) return false;
  tok->ex_cont.v_word = 0;
  if (inner.ex_type == ET_STR) {
    t_symbol *s = gensym(inner.ex_cont.v_str);
    if (!s) {
      ex_error(c.e, "bad symbol name: %s", start);
      return false;
    }
    tok->ex_type = ET_SYM;
    tok->ex_cont.v_sym = s;
  } else if (inner.ex_type == ET_SI) {
    // Only the inlet index is kept here. The symbol is fetched from the slot at each evaluation,
    // so it can change without compiling again.
    tok->ex_type = ET_VSYM;
    tok->ex_cont.v_int = inner.ex_cont.v_int;
  } else {
    ex_error(c.e, "bad symbol name: %s", start);
    return false;
  }
  if (*c.cur != '"') {
    ex_error(c.e, "missing '\"'");
    return false;
  }
  ++c.cur;
  return true;
}

bool lex_name(Compiler &c, ex_ex *tok) {
  const char *start = c.cur;
  while (is_name_char(static_cast<unsigned char>(*c.cur))) ++c.cur;
  const t_ptr_size len = static_cast<t_ptr_size>(c.cur - start);
  // Reached by a character that starts no token at all, such as "@" or a line break. Without this
  // error the lexer would stay on the same character forever.
  if (len == 0) {
    ex_error(c.e, "syntax error %s", start);
    return false;
  }
  char *text = static_cast<char *>(sysmem_newptr(len + 1));
  if (!text) {
    ex_error(c.e, "out of memory");
    return false;
  }
  std::memcpy(text, start, len);
  text[len] = '\0';
  // From here on the Compiler owns the copy and the token only borrows it.
  c.names.push_back(text);
  tok->ex_cont.v_word = 0;
  tok->ex_cont.v_str = text;
  tok->ex_type = ET_STR;
  return true;
}

// One token from the cursor; false after posting the error.
bool lex(Compiler &c, ex_ex *tok) {
  while (*c.cur == ' ' || *c.cur == '\t') ++c.cur;
  const char ch = *c.cur;
  tok->ex_cont.v_word = 0;
  tok->ex_type = ET_END;
  // The end of the text is a token too. ex_new() stores it, and the matcher and parser stop at it
  // and may look one token ahead because of it.
  if (ch == '\0') return true;
  int op = 0, len = 1;
  const char next = c.cur[1];
  // Operators of one character that the next one never changes.
  static constexpr struct {
    char ch;
    int op;
  } kSingle[] = {{'%', OP_MOD}, {'(', OP_LP},    {')', OP_RP},  {'[', OP_LB},  {']', OP_RB},  {'*', OP_MUL},
                 {'+', OP_ADD}, {',', OP_COMMA}, {'-', OP_SUB}, {'/', OP_DIV}, {'^', OP_XOR}, {'~', OP_NOT}};
  // A "-" leaves here as OP_SUB in every case, since the lexer does not look at what came before;
  // match() decides whether it is a negation.
  for (const auto &s : kSingle)
    if (s.ch == ch) {
      *tok = op_token(s.op);
      ++c.cur;
      return true;
    }
  switch (ch) {
    case '!':
      // The comma expression sets the length to 2 and then yields the operator, so the cursor
      // later moves past both characters.
      op = next == '=' ? (len = 2, OP_NE) : OP_LNOT;
      break;
    case '&':
      op = next == '&' ? (len = 2, OP_LAND) : OP_AND;
      break;
    case '<':
      op = next == '=' ? (len = 2, OP_LE) : next == '<' ? (len = 2, OP_SL) : OP_LT;
      break;
    case '>':
      op = next == '=' ? (len = 2, OP_GE) : next == '>' ? (len = 2, OP_SR) : OP_GT;
      break;
    case '=':
      if (next != '=') {
        ex_error(c.e, " =");
        return false;
      }
      op = OP_EQ;
      len = 2;
      break;
    case '|':
      op = next == '|' ? (len = 2, OP_LOR) : OP_OR;
      break;
    case ';':
      // Refused here, so no OP_SEMI token is ever made by the lexer.
      ex_error(c.e, "expr: ';' not implemented");
      return false;
    case '$':
      return lex_inlet(c, tok);
    case '"':
      return lex_quoted(c, tok);
    default:
      // A leading point starts a number. Everything not recognised so far goes to lex_name(),
      // which also reports the characters it cannot use.
      if ((ch >= '0' && ch <= '9') || ch == '.') return lex_number(c, tok);
      return lex_name(c, tok);
  }
  *tok = op_token(op);
  c.cur += len;
  return true;
}

// ---- Matcher -----------------------------------------------------------------------------------------

// A chain of operators ("1 + 2 + 3 ...") counts too: each operator holds the part before it.
void too_deep(t_expr *e) {
  // Only posts; the callers in match() and parse() return their own failure value.
  ex_error(e, "expression too deep: more than %d groups, calls or operators inside one another", kMaxDepth);
}

// Walks one level from *i up to its closing token (awaited: OP_RP, OP_RB or 0 at the outermost
// level), where *i is left; depth is the number of groups around it.
bool match(Compiler &c, t_atom_long *i, int awaited, int depth) {
  // True just for the first token of this level. It marks a "-" right after an opening bracket as
  // negation, and at the outermost level it keeps the code from looking at a token before the
  // array.
  bool first = true;
  for (;; ++*i, first = false) {
    ex_ex *t = c.toks + *i;
    switch (t->ex_type) {
      case ET_END:
        if (awaited) {
          ex_error(c.e, "open %s not matched", awaited == OP_RP ? "parenthesis" : "bracket");
          return false;
        }
        return true;
      case ET_OP: {
        const int num = op_num(t->ex_cont.v_word);
        if (num == OP_SUB) {
          const ex_ex *prev = first ? nullptr : t - 1;
          // A "-" after another operator is a negation, as in "3 * -2", but after a closing
          // bracket it subtracts, as in "(1) - 2". This works because closing brackets stay ET_OP
          // tokens while the opening ones are rewritten.
          if (first || (prev->ex_type == ET_OP && !is_op(prev, OP_RP) && !is_op(prev, OP_RB)))
            *t = op_token(OP_NEG);
        } else if (num == OP_LP || num == OP_LB) {
          if (depth >= kMaxDepth) {
            too_deep(c.e);
            return false;
          }
          // Remembered because the recursive call moves *i on to the closing token.
          const t_atom_long open = *i;
          ++*i;
          if (!match(c, i, num == OP_LP ? OP_RP : OP_RB, depth + 1)) return false;
          ex_ex *g = c.toks + open;
          g->ex_type = num == OP_LP ? ET_LP : ET_LB;
          // The opening token now points at its closing one, which lets parse() step over a whole
          // group at once. The token array must not grow or move after this.
          g->ex_cont.v_ptr = c.toks + *i;
        } else if (num == OP_RP || num == OP_RB) {
          // *i stays on the closing token, so the loop of the caller continues with the token
          // behind it. At the outermost level a stray closing bracket passes through here and is
          // refused by parse().
          if (awaited == num) return true;
          if (awaited) {
            ex_error(c.e, "parenthesis or brackets not matched");
            return false;
          }
        }
        break;
      }
      case ET_STR: {
        // There is always a next token, since the list ends in ET_END. It has not been visited
        // yet, so an opening bracket there is still a plain operator token.
        const ex_ex *n = t + 1;
        const char *name = t->ex_cont.v_str;
        if (is_op(n, OP_LB)) {
          t_symbol *s = gensym(name);
          if (!s) {
            ex_error(c.e, "problems with ex_getsym");
            return false;
          }
          // The name text is replaced by what it resolved to, so evaluation needs no lookup by
          // name.
          t->ex_cont.v_word = 0;
          t->ex_cont.v_sym = s;
          t->ex_type = ET_TBL;
        } else if (is_op(n, OP_LP)) {
          const t_ex_func *f = ex_findfunc(name);
          if (!f) {
            ex_error(c.e, "function %s not found", name);
            return false;
          }
          t->ex_cont.v_word = 0;
          t->ex_cont.v_func = f;
          t->ex_type = ET_FUNC;
        } else {
          // A bare name has no meaning in the language; it must be followed by "[" or "(", or
          // stand in quotes as a symbol.
          ex_error(c.e, "bad string \"%s\"", name);
          return false;
        }
        break;
      }
      case ET_TBL:
      case ET_FUNC:
      case ET_LP:
      case ET_LB:
        ex_error(c.e, "ex_match: unexpected type, %ld", static_cast<long>(t->ex_type));
        return false;
      default:
        if (t->ex_type > ET_VI) {
          ex_error(c.e, "ex_match: bad type");
          return false;
        }
        break;
    }
  }
}

// ---- Parser ------------------------------------------------------------------------------------------

// Closes a span at the token for the duration of a parse, then restores it.
struct SpanEnd {
  ex_ex *at;
  ex_ex saved;
  // parse() runs until it meets ET_END, so overwriting one token narrows it to part of the array
  // without copying. The token may be a closing bracket or the operator at which a span is split.
  explicit SpanEnd(ex_ex *t) : at(t), saved(*t) {
    at->ex_type = ET_END;
    at->ex_cont.v_word = 0;
  }
  // The token comes back on failure too, so a message posted after the inner parse can still print
  // the whole outer span.
  ~SpanEnd() { *at = saved; }
};

// Answers the next free place in the output, or null after posting an error. argc is null outside
// the arguments of a function; inside them it counts the commas, and its presence is also what
// permits commas and symbols.
ex_ex *parse(t_expr *e, ex_ex *iptr, ex_ex *optr, t_atom_long *argc, int depth);

// Answers null so that parse() can report and give up in one statement. The tokens are printed
// from the given one to the end of the current span.
ex_ex *parse_fail_print(t_expr *e, const ex_ex *from, const char *msg) {
  ex_error(e, "%s", msg);
  ex_print(e, from);
  return nullptr;
}

// Parses the inside of a group or call whose opening token is open and closing token close.
ex_ex *parse_inside(t_expr *e, ex_ex *open, ex_ex *close, ex_ex *optr, t_atom_long *argc, int depth) {
  // The closing bracket becomes the end of the span, and parsing starts behind the opening one.
  // Neither bracket produces a node, as the prefix order already expresses the grouping.
  SpanEnd end(close);
  return parse(e, open + 1, optr, argc, depth + 1);
}

// Writes the nodes of the span at iptr; depth counts the spans it lies in.
ex_ex *parse(t_expr *e, ex_ex *iptr, ex_ex *optr, t_atom_long *argc, int depth) {
  if (!iptr) {
    ex_error(e, "ex_parse: input is null, iptr = 0x%lx", 0ul);
    return nullptr;
  }
  if (depth > kMaxDepth) {
    too_deep(e);
    return nullptr;
  }
  // Starts at the highest possible value, so the first operator met becomes the split in any case.
  t_atom_ulong lowest = ~static_cast<t_atom_ulong>(0);
  ex_ex *split = nullptr;
  // Counts the items of this level; a group, a table with its index or a call with its arguments
  // counts as one, because the loop jumps to its closing bracket.
  t_atom_long count = 0;
  ex_ex *eptr = iptr;
  for (; eptr->ex_type != ET_END; ++eptr, ++count) {
    switch (eptr->ex_type) {
      case ET_SYM:
      case ET_VSYM:
        // Inside a call argc stays set through the operator splits, but a group or table index
        // within it passes null, so a symbol in extra parentheses is refused.
        if (!argc) return parse_fail_print(e, iptr, "symbols allowed for functions only");
        [[fallthrough]];
      case ET_INT:
      case ET_FLT:
      case ET_II:
      case ET_FI:
      case ET_VI:
        // An operand that fills the whole span is its own node. Otherwise it is left for the split
        // below, which will reach it in a smaller span.
        if (count == 0 && eptr[1].ex_type == ET_END) {
          *optr++ = *eptr;
          return optr;
        }
        break;
      case ET_OP: {
        const int num = op_num(eptr->ex_cont.v_word);
        // Matched opening brackets have been rewritten and closing ones are jumped over or hidden,
        // so what arrives here is a closing bracket without a partner.
        if (num == OP_RP || num == OP_RB || num == OP_LP || num == OP_LB || num == OP_SEMI) {
          ex_error(e, "ex_parse: type = 0x%lx", static_cast<unsigned long>(eptr->ex_type));
          ex_print(e, iptr);
          return nullptr;
        }
        // A comma needs a call around it and something on both sides. This is also what guarantees
        // that argc is not null where the split counts a comma.
        if (num == OP_COMMA && (!argc || count == 0 || eptr[1].ex_type == ET_END))
          return parse_fail_print(e, iptr, "illegal comma");
        if (eptr[1].ex_type == ET_END) return parse_fail_print(e, iptr, "missing operand");
        const t_atom_ulong level = op_level(eptr->ex_cont.v_word);
        // With "<=" a later operator of the same level wins, which groups to the left: "8 - 3 - 2"
        // splits at the second "-" and gives 3. A looser operator has the lower level, so "1 + 2 *
        // 3" splits at "+" (11) and not at "*" (12).
        if (level <= lowest) {
          lowest = level;
          split = eptr;
        }
        break;
      }
      case ET_TBL:
      case ET_SI: {
        // A "$s" inlet outside quotes can only name a table, so like a table name it must be
        // followed by an index.
        if (eptr[1].ex_type != ET_LB) return parse_fail_print(e, iptr, "tables need left bracket");
        ex_ex *close = eptr[1].ex_cont.v_ptr;
        // The table is the whole span: its node is written first and the nodes of the index follow
        // directly, the layout run() and skip() expect.
        if (count == 0 && close[1].ex_type == ET_END) {
          if (close == eptr + 2) return parse_fail_print(e, iptr, "empty \"[]\"");
          *optr++ = *eptr;
          return parse_inside(e, eptr + 1, close, optr, nullptr, depth);
        }
        // Only part of the span, so go to the closing bracket; the loop then steps past it.
        eptr = close;
        break;
      }
      case ET_FUNC: {
        if (eptr[1].ex_type != ET_LP) {
          ex_error(e, "ex_parse: no parenthesis");
          return nullptr;
        }
        ex_ex *close = eptr[1].ex_cont.v_ptr;
        if (count == 0 && close[1].ex_type == ET_END) {
          if (close == eptr + 2) return parse_fail_print(e, iptr, "missing argument");
          const t_ex_func *f = eptr->ex_cont.v_func;
          *optr++ = *eptr;
          // Each call has its own counter, so commas of a nested call do not add to the outer one.
          t_atom_long commas = 0;
          optr = parse_inside(e, eptr + 1, close, optr, &commas, depth);
          if (!optr) return nullptr;
          // "f(1, 2)" has one comma and therefore two arguments. run_func() reads f_argc subtrees
          // without checking, so a wrong number must be stopped here.
          if (commas + 1 != f->f_argc) {
            ex_error(e, "function \"%s\" needs %ld arguments", f->f_name, static_cast<long>(f->f_argc));
            return nullptr;
          }
          return optr;
        }
        eptr = close;
        break;
      }
      case ET_LP:
      case ET_LB: {
        ex_ex *close = eptr->ex_cont.v_ptr;
        // A bracket pair around the whole span is dropped and its inside parsed. Square brackets
        // without a table name in front act like parentheses here.
        if (count == 0 && close[1].ex_type == ET_END) {
          if (close == eptr + 1) {
            ex_error(e, "empty \"%s\"", eptr->ex_type == ET_LP ? "()" : "[]");
            ex_print(e, iptr);
            return nullptr;
          }
          return parse_inside(e, eptr, close, optr, nullptr, depth);
        }
        eptr = close;
        break;
      }
      default:
        ex_error(e, "ex_parse: type = 0x%lx", static_cast<unsigned long>(eptr->ex_type));
        ex_print(e, iptr);
        return nullptr;
    }
  }
  // No operator at this level: several operands side by side, as in "1 2", or an empty span, as
  // from an empty text.
  if (!split) return parse_fail_print(e, iptr, count > 1 ? "missing operation" : "missing operand");
  const int num = op_num(split->ex_cont.v_word);
  // Two items can only be a one-operand operator and its operand, as in "-5" or "!(1 + 2)".
  if (count == 2) {
    if (!is_unary(num)) return parse_fail_print(e, iptr, "not a uniary operator");
    if (split != iptr) {
      ex_error(e, "ex_parse: unary operator should be first");
      return nullptr;
    }
    *optr++ = *split;
    return parse(e, split + 1, optr, argc, depth + 1);
  }
  // Three or more items with the split in front leave nothing for the left side, as in "* 2 3".
  if (split == iptr) return parse_fail_print(e, iptr, "missing operand");
  // A one-operand operator after an operand (e.g. "2 ~ 3") joins nothing; what stands before it
  // is checked first ("- - 5": the first "-" misses its operand).
  if (is_unary(num)) {
    {
      SpanEnd end(split);
      if (!parse(e, iptr, optr, argc, depth + 1)) return nullptr;
    }
    return parse_fail_print(e, iptr, "missing operation");
  }
  // A comma writes no node; the arguments simply follow one another. It has the lowest level found
  // inside a call, so arguments are separated before anything in them is split: "f(1, 2 + 3)"
  // becomes f 1 + 2 3.
  if (num == OP_COMMA)
    ++*argc;
  else
    *optr++ = *split;
  {
    // The left part is written right behind its operator, and the right part begins where the left
    // one ended. "1 + 2 * 3" becomes + 1 * 2 3.
    SpanEnd end(split);
    optr = parse(e, iptr, optr, argc, depth + 1);
  }
  if (!optr) return nullptr;
  return parse(e, split + 1, optr, argc, depth + 1);
}

// ---- Evaluator ---------------------------------------------------------------------------------------

using namespace exv;

// Integer sums, differences and products are computed in uint32_t, where overflow is defined as
// wrapping, and converted back here. For -1 + 2 that is 0xFFFFFFFF + 2, which wraps to 1.
inline t_atom_long wrap(uint32_t u) { return static_cast<t_atom_long>(u); }

void divide_by_zero(t_expr *e) { ex_error(e, "divide by zero detected"); }

// The complete form of every operator, including the cases that post errors. ok is only ever
// turned false, so a failure noted earlier by the caller survives. A division by zero is posted
// but leaves ok as it was.
void apply(t_expr *e, int op, const ex_ex *l, const ex_ex *r, ex_ex *res, bool &ok) {
  auto good = [](const ex_ex *v) {
    return v->ex_type == ET_INT || v->ex_type == ET_FLT || v->ex_type == ET_SYM;
  };
  if (!good(l)) {
    ex_error(e, "ex_eval(%d): bad left type %ld", op, static_cast<long>(l->ex_type));
    set_int(res, 0);
    ok = false;
    return;
  }
  // For a one-operand operator r is just a placeholder and is not looked at.
  if (!is_unary(op) && !good(r)) {
    ex_error(e, "ex_eval(%d): bad right type %ld", op, static_cast<long>(r->ex_type));
    set_int(res, 0);
    ok = false;
    return;
  }
  const bool lf = l->ex_type == ET_FLT;
  // One float operand makes the arithmetic and the comparisons work in float and give a float.
  const bool anyf = lf || (!is_unary(op) && r->ex_type == ET_FLT);
  // Left at 0 when a float is involved, since ex_ival() would read the bits of a float as an
  // integer.
  const uint32_t ul = static_cast<uint32_t>(anyf ? 0 : ex_ival(l));
  const uint32_t ur = static_cast<uint32_t>((anyf || is_unary(op)) ? 0 : ex_ival(r));
  switch (op) {
    case OP_ADD:
      if (anyf)
        set_flt(res, fval(l) + fval(r));
      else
        set_int(res, wrap(ul + ur));
      return;
    case OP_SUB:
      if (anyf)
        set_flt(res, fval(l) - fval(r));
      else
        set_int(res, wrap(ul - ur));
      return;
    case OP_MUL:
      if (anyf)
        set_flt(res, fval(l) * fval(r));
      else
        set_int(res, wrap(ul * ur));
      return;
    case OP_DIV:
      if (!anyf) {
        t_atom_long a = ex_ival(l), b = ex_ival(r);
        if (b == 0) {
          divide_by_zero(e);
          // After the message the division goes on with 1, so 7 / 0 gives 7.
          b = 1;
        }
        // Dividing the most negative integer by -1 overflows, which is undefined in C++ and can
        // trap on some processors. Negating in unsigned arithmetic gives the wrapped result
        // instead.
        set_int(res, b == -1 ? wrap(0u - static_cast<uint32_t>(a)) : a / b);
      } else {
        float b = fval(r);
        if (b == 0.f) {
          if (!lf) divide_by_zero(e);  // an integer dividend over 0.0 is reported
          b = 1.f;
        }
        set_flt(res, fval(l) / b);
      }
      return;
    case OP_MOD: {
      // Both sides are truncated first, so 7.9 % 3.2 is 7 % 3 = 1, and a divisor of 0.5 counts as
      // zero.
      const t_atom_long a = tval(l);
      t_atom_long b = tval(r);
      if (b == 0) {
        divide_by_zero(e);
        b = 1;
      }
      // The remainder by -1 is 0 in any case and is given directly, for the same overflow reason
      // as in the division. Otherwise the sign follows the dividend: -7 % 3 is -1.
      set_int(res, b == -1 ? 0 : a % b);
      return;
    }
    case OP_SL:
    case OP_SR: {
      const t_atom_long a = tval(l);
      // As unsigned, a negative count becomes a huge one and falls under the limit of 32 below.
      // Such shifts give 0, or -1 for a negative value shifted right; in C++ a shift by the full
      // width or more would be undefined.
      const uint32_t n = static_cast<uint32_t>(tval(r));
      if (op == OP_SL)
        set_int(res, n >= 32 ? 0 : wrap(static_cast<uint32_t>(a) << n));
      else
        set_int(res, n >= 32 ? (a < 0 ? -1 : 0) : (a >> n));
      return;
    }
    case OP_AND:
      set_int(res, tval(l) & tval(r));
      return;
    case OP_OR:
      set_int(res, tval(l) | tval(r));
      return;
    case OP_XOR:
      set_int(res, tval(l) ^ tval(r));
      return;
    case OP_LAND:
      // Both operands were evaluated before this call, so nothing is short-circuited. They are
      // truncated before the test: 0.5 && 1 gives 0.
      set_int(res, (tval(l) != 0) && (tval(r) != 0));
      return;
    case OP_LOR:
      set_int(res, (tval(l) != 0) || (tval(r) != 0));
      return;
    case OP_EQ:
    case OP_NE:
    case OP_GT:
    case OP_GE:
    case OP_LT:
    case OP_LE: {
      bool v;
      if (anyf) {
        const float a = fval(l), b = fval(r);
        v = op == OP_EQ   ? a == b
            : op == OP_NE ? a != b
            : op == OP_GT ? a > b
            : op == OP_GE ? a >= b
            : op == OP_LT ? a < b
                          : a <= b;
        // A comparison with a float operand answers 1.0 or 0.0, not an integer.
        set_flt(res, v ? 1.f : 0.f);
        return;
      }
      if (op == OP_EQ || op == OP_NE) {
        // Equality compares the raw values: two symbols are equal when they are one symbol.
        const bool bothsym = l->ex_type == ET_SYM && r->ex_type == ET_SYM;
        // Two symbols are compared by their full pointers, because ex_ival() keeps only the low 32
        // bits of one.
        const bool same = bothsym ? l->ex_cont.v_sym == r->ex_cont.v_sym : ex_ival(l) == ex_ival(r);
        set_int(res, op == OP_EQ ? same : !same);
        return;
      }
      const t_atom_long a = ex_ival(l), b = ex_ival(r);
      v = op == OP_GT ? a > b : op == OP_GE ? a >= b : op == OP_LT ? a < b : a <= b;
      set_int(res, v);
      return;
    }
    case OP_NEG:
      if (lf)
        set_flt(res, -l->ex_cont.v_flt);
      else
        set_int(res, wrap(0u - static_cast<uint32_t>(ex_ival(l))));
      return;
    case OP_NOT:
      set_int(res, ~tval(l));
      return;
    case OP_LNOT:
      // A float is tested without truncating, so !0.5 is 0.
      if (lf)
        set_int(res, l->ex_cont.v_flt == 0.f);
      else
        set_int(res, ex_ival(l) == 0);
      return;
    default:
      ex_error(e, "ex_eval: unexpected type %d", static_cast<int>(ET_OP));
      set_int(res, 0);
      ok = false;
      return;
  }
}

// A constant or a number inlet read straight into *out (the common operands); false for any other
// node, which the full walk then evaluates.
inline bool load_leaf(const t_expr *e, const ex_ex *n, ex_ex *out) {
  switch (n->ex_type) {
    case ET_INT:
    case ET_FLT:
      *out = *n;
      return true;
    case ET_II:
    case ET_FI: {
      // As unsigned, a negative index is large too, so one comparison covers both ends. An index
      // out of range is left to run(), which posts the error.
      const t_atom_ulong i = static_cast<t_atom_ulong>(n->ex_cont.v_int);
      if (i >= EXPR_MAX_VARS) return false;
      // The slot is copied as a raw word and typed by the node, so it must already hold a value of
      // the kind the inlet was compiled with.
      out->ex_cont.v_word = e->exp_var[i].ex_cont.v_word;
      out->ex_type = n->ex_type == ET_II ? ET_INT : ET_FLT;
      return true;
    }
    default:
      return false;
  }
}

// The two-operand operators on numbers that cannot report anything; false leaves the rest (and
// every error) to apply().
inline bool apply_fast(int op, const ex_ex &l, const ex_ex &r, ex_ex *res) {
  // The results here must stay the same as those of apply(), since run() uses whichever accepts
  // the operands first.
  if (l.ex_type == ET_INT && r.ex_type == ET_INT) {
    const t_atom_long a = l.ex_cont.v_int, b = r.ex_cont.v_int;
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
      case OP_ADD:
        set_int(res, wrap(ua + ub));
        return true;
      case OP_SUB:
        set_int(res, wrap(ua - ub));
        return true;
      case OP_MUL:
        set_int(res, wrap(ua * ub));
        return true;
      case OP_DIV:
        // Zero needs a message and -1 the wrapping negation; both are done in apply().
        if (b == 0 || b == -1) return false;
        set_int(res, a / b);
        return true;
      case OP_LT:
        set_int(res, a < b);
        return true;
      case OP_LE:
        set_int(res, a <= b);
        return true;
      case OP_GT:
        set_int(res, a > b);
        return true;
      case OP_GE:
        set_int(res, a >= b);
        return true;
      case OP_EQ:
        set_int(res, a == b);
        return true;
      case OP_NE:
        set_int(res, a != b);
        return true;
      default:
        return false;
    }
  }
  const bool lnum = l.ex_type == ET_INT || l.ex_type == ET_FLT;
  const bool rnum = r.ex_type == ET_INT || r.ex_type == ET_FLT;
  // A symbol operand goes to apply(), which knows how to take it as an integer.
  if (!lnum || !rnum) return false;
  const float a = l.ex_type == ET_FLT ? l.ex_cont.v_flt : static_cast<float>(l.ex_cont.v_int);
  const float b = r.ex_type == ET_FLT ? r.ex_cont.v_flt : static_cast<float>(r.ex_cont.v_int);
  switch (op) {
    case OP_ADD:
      set_flt(res, a + b);
      return true;
    case OP_SUB:
      set_flt(res, a - b);
      return true;
    case OP_MUL:
      set_flt(res, a * b);
      return true;
    case OP_DIV:
      // Whether a zero divisor is reported depends on the type of the dividend, which apply()
      // sorts out.
      if (b == 0.f) return false;
      set_flt(res, a / b);
      return true;
    case OP_LT:
      set_flt(res, a < b ? 1.f : 0.f);
      return true;
    case OP_LE:
      set_flt(res, a <= b ? 1.f : 0.f);
      return true;
    case OP_GT:
      set_flt(res, a > b ? 1.f : 0.f);
      return true;
    case OP_GE:
      set_flt(res, a >= b ? 1.f : 0.f);
      return true;
    case OP_EQ:
      set_flt(res, a == b ? 1.f : 0.f);
      return true;
    case OP_NE:
      set_flt(res, a != b ? 1.f : 0.f);
      return true;
    default:
      return false;
  }
}

// The node after the subtree at p, without evaluating it; null for a broken array.
const ex_ex *skip(const ex_ex *p) {
  if (!p) return nullptr;
  // Has to advance exactly as run() does for each kind of node, because run() continues from the
  // place given here after a failure.
  switch (p->ex_type) {
    case ET_END:
      return nullptr;
    case ET_TBL:
    case ET_SI:
      return skip(p + 1);
    case ET_FUNC: {
      const ex_ex *q = p + 1;
      // A function node is followed by f_argc subtrees with nothing between them.
      for (t_atom_long i = 0; q && i < p->ex_cont.v_func->f_argc; ++i) q = skip(q);
      return q;
    }
    case ET_OP:
      // A null from the first operand passes through the second call, so a broken array needs no
      // extra test.
      return is_unary(op_num(p->ex_cont.v_word)) ? skip(p + 1) : skip(skip(p + 1));
    default:
      return p + 1;
  }
}

// Declared ahead because run() and run_func() call each other.
ex_ex *run(t_expr *e, ex_ex *n, ex_ex *res, bool &ok);

// A function call: the arguments into a local array, then the function. Kept out of run() so that
// the array does not weigh on every level of the walk.
[[gnu::noinline]] ex_ex *run_func(t_expr *e, ex_ex *n, ex_ex *res, bool &ok) {
  const t_ex_func *f = n->ex_cont.v_func;
  enum { MAX_ARGS = 10 };
  // The local array sets the limit. The call is still stepped over, so the caller can continue
  // with the node behind it.
  if (f->f_argc > MAX_ARGS) {
    ex_error(e, "eval_func: asking too many arguments");
    set_int(res, 0);
    ok = false;
    return const_cast<ex_ex *>(skip(n));
  }
  ex_ex args[MAX_ARGS];
  ex_ex *p = n + 1;
  // A flag of its own, so that a failure elsewhere in the expression, already noted in ok, does
  // not make these arguments be skipped.
  bool aok = true;
  for (t_atom_long i = 0; i < f->f_argc; ++i) {
    // An argument that is skipped after a failure reaches the function as the integer 0.
    set_int(&args[i], 0);
    if (!p) break;
    if (aok)
      p = run(e, p, &args[i], aok);
    else
      p = const_cast<ex_ex *>(skip(p));  // after a failed argument the rest are skipped
  }
  // Preset, so a function that writes no result yields the integer 0. The function is called even
  // when an argument failed; the failure is passed on through ok afterwards.
  set_int(res, 0);
  f->f_func(e, f->f_argc, args, res);
  if (!aok) ok = false;
  return p;
}

// Evaluates the subtree at n into *res; answers the node after it (null only for a broken array,
// after posting). ok turns false when anything failed.
ex_ex *run(t_expr *e, ex_ex *n, ex_ex *res, bool &ok) {
  switch (n->ex_type) {
    case ET_INT:
    case ET_FLT:
    case ET_SYM:
      *res = *n;
      return n + 1;
    case ET_II:
    case ET_FI:
    case ET_VSYM: {
      const t_atom_long i = n->ex_cont.v_int;
      if (i < 0 || i >= EXPR_MAX_VARS) {
        ex_error(e, "ex_eval: inlet number not set");
        set_int(res, 0);
        ok = false;
        return n + 1;
      }
      const ex_ex &slot = e->exp_var[i];
      res->ex_cont.v_word = 0;
      if (n->ex_type == ET_II) {
        res->ex_cont.v_int = slot.ex_cont.v_int;
        res->ex_type = ET_INT;
      } else if (n->ex_type == ET_FI) {
        res->ex_cont.v_flt = slot.ex_cont.v_flt;
        res->ex_type = ET_FLT;
      } else {
        res->ex_cont.v_sym = slot.ex_cont.v_sym;
        res->ex_type = ET_SYM;
      }
      return n + 1;
    }
    case ET_TBL:
    case ET_SI: {
      t_symbol *name = n->ex_cont.v_sym;
      if (n->ex_type == ET_SI) {
        const t_atom_long i = n->ex_cont.v_int;
        // The table is named by whatever symbol the inlet holds now, so the same nodes can read
        // another table at the next evaluation.
        name = (i >= 0 && i < EXPR_MAX_VARS) ? e->exp_var[i].ex_cont.v_sym : nullptr;
        if (!name) {
          ex_error(e, "no string for inlet %ld", static_cast<long>(i));
          set_int(res, 0);
          ok = false;
          // The index is stepped over without being evaluated, so an enclosing operator still
          // finds its next operand.
          return const_cast<ex_ex *>(skip(n + 1));
        }
      }
      ex_ex index;
      set_int(&index, 0);
      // Kept apart from ok so that only a failed index prevents the table read, not an earlier
      // failure in another operand.
      bool iok = true;
      ex_ex *next = run(e, n + 1, &index, iok);
      if (!iok) {
        set_int(res, 0);
        ok = false;
        return next;
      }
      if (ex_tableread(e, name, &index, res) != 0) ok = false;
      return next;
    }
    case ET_FUNC:
      return run_func(e, n, res, ok);
    case ET_OP: {
      const int op = op_num(n->ex_cont.v_word);
      // An operator at the very end means the array is broken. Null tells the levels above to stop
      // as well.
      if (n[1].ex_type == ET_END) {
        ex_error(e, "ex_eval: not enough nodes 1");
        ok = false;
        return nullptr;
      }
      ex_ex l, r;
      ex_ex *next = n + 1;
      // A constant or number inlet is taken without recursion and is exactly one node long, hence
      // the single step.
      if (load_leaf(e, next, &l))
        ++next;
      else if (!(next = run(e, next, &l, ok)))
        return nullptr;
      if (!is_unary(op)) {
        if (next->ex_type == ET_END) {
          ex_error(e, "ex_eval: not enough nodes 2");
          ok = false;
          return nullptr;
        }
        if (load_leaf(e, next, &r))
          ++next;
        else if (!(next = run(e, next, &r, ok)))
          return nullptr;
        // After a failed operand the operator is still computed, with the 0 left in its place; ok
        // stays false, so ex_eval() reports the failure.
        if (apply_fast(op, l, r, res)) return next;
      } else {
        // apply() takes a pointer to a right operand in any case, so it gets a defined value.
        set_int(&r, 0);
      }
      apply(e, op, &l, &r, res, ok);
      return next;
    }
    default:
      ex_error(e, "ex_eval: unexpected type %d", static_cast<int>(n->ex_type));
      set_int(res, 0);
      ok = false;
      // There is nothing behind the end of the array, so null is given there; any other unexpected
      // node is stepped over.
      return n->ex_type == ET_END ? nullptr : n + 1;
  }
}

// One console line built piece by piece (cut at its size).
struct Line {
  char text[512] = {};
  t_ptr_size len = 0;
  void add(const char *fmt, ...) YOL_PRINTF(2, 3) {
    // One byte is kept for the terminating zero, so 511 characters fit.
    if (len >= sizeof text - 1) return;
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(text + len, sizeof text - len, fmt, ap);
    va_end(ap);
    // vsnprintf() answers the length the piece would have needed, not what was written. With 500
    // characters present and a piece of 20, the sum of 520 is held to 511, so len stays inside the
    // buffer.
    if (n > 0) len = std::min<t_ptr_size>(len + static_cast<t_ptr_size>(n), sizeof text - 1);
  }
};

}  // namespace

YOL_BEGIN_C

t_atom_long ex_ftoi(float f) { return atom_float_to_long(static_cast<double>(f)); }

t_atom_long ex_ival(const ex_ex *v) {
  // The identity is the low 32 bits of the symbol's address, so the number says nothing about its
  // name.
  if (v->ex_type == ET_SYM)
    return static_cast<t_atom_long>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v->ex_cont.v_sym)));
  // For a float this would give its raw bits; callers test for ET_FLT first, as fval() and tval()
  // do.
  return v->ex_cont.v_int;
}

void ex_error(t_expr *e, const char *fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // The expression is named as the owner only if its object header carries the magic number; one
  // used as a plain structure posts without an owner.
  t_object *owner = (e && e->exp_ob.o_magic == OB_MAGIC) ? &e->exp_ob : nullptr;
  // Passed through "%s" because the message may quote the user's text, where a "%" would otherwise
  // be read as a format.
  object_error(owner, "%s", buf);
}

// Answers 0 on success and 1 on failure, after posting unless an argument was null. On success
// exp_stack owns the new nodes.
t_atom_long ex_new(t_expr *e, const char *text) {
  if (!e || !text) return 1;
  // The old nodes go before anything is compiled, so after a failure the expression has none
  // rather than the previous ones.
  if (e->exp_stack) {
    sysmem_freeptr(e->exp_stack);
    e->exp_stack = nullptr;
  }
  Compiler c;
  c.e = e;
  c.cur = text;
  for (;;) {
    ex_ex t;
    if (!lex(c, &t) || !c.push(t)) return 1;
    if (t.ex_type == ET_END) break;
  }
  t_atom_long i = 0;
  // Runs only when all tokens are stored, since it puts pointers to tokens into the tokens.
  if (!match(c, &i, 0, 0)) return 1;
  // A token yields at most one node, and brackets and commas yield none. As the end token is
  // counted as well, there is room for the closing ET_END.
  ex_ex *nodes = static_cast<ex_ex *>(sysmem_newptrclear(static_cast<t_ptr_size>(c.count) * sizeof(ex_ex)));
  if (!nodes) {
    ex_error(e, "out of memory");
    return 1;
  }
  ex_ex *end = parse(e, c.toks, nodes, nullptr, 0);
  if (!end) {
    sysmem_freeptr(nodes);
    return 1;
  }
  end->ex_type = ET_END;
  end->ex_cont.v_word = 0;
  e->exp_stack = nodes;
  return 0;
}

// Answers the node behind the evaluated subtree, or null if anything failed. A failure does not
// stop the walk at once, so several errors may be posted by one call.
ex_ex *ex_eval(t_expr *e, ex_ex *node, ex_ex *result) {
  if (!e || !node || !result) return nullptr;
  bool ok = true;
  set_int(result, 0);
  ex_ex *next = run(e, node, result, ok);
  return ok ? next : nullptr;
}

// Works on tokens as well as on finished nodes, which is why the brackets and ET_STR appear here
// although no node has them. It prints up to the next ET_END, so during a parse only the current
// span shows.
void ex_print(t_expr *e, const ex_ex *node) {
  if (!node) return;
  Line out;
  t_object *owner = (e && e->exp_ob.o_magic == OB_MAGIC) ? &e->exp_ob : nullptr;
  for (const ex_ex *t = node; t->ex_type != ET_END; ++t) {
    // Inlets are stored from 0 and shown from 1, as the user writes them. The value means
    // something only for the inlet kinds.
    const long inlet = static_cast<long>(t->ex_cont.v_int) + 1;
    switch (t->ex_type) {
      case ET_INT:
        out.add("%ld ", static_cast<long>(t->ex_cont.v_int));
        break;
      case ET_FLT:
        out.add("%f ", static_cast<double>(t->ex_cont.v_flt));
        break;
      case ET_STR:
        out.add("%s ", t->ex_cont.v_str);
        break;
      case ET_TBL:
        out.add("%s ", t->ex_cont.v_sym ? t->ex_cont.v_sym->s_name : "");
        break;
      case ET_FUNC:
        out.add("%s ", t->ex_cont.v_func->f_name);
        break;
      case ET_SYM:
        out.add("\"%s\" ", t->ex_cont.v_sym ? t->ex_cont.v_sym->s_name : "");
        break;
      case ET_VSYM:
        out.add("\"$s%ld\" ", inlet);
        break;
      case ET_LP:
        out.add("%s", "( ");
        break;
      case ET_LB:
        out.add("%s", "[ ");
        break;
      case ET_II:
        out.add("$i%ld ", inlet);
        break;
      case ET_FI:
        out.add("$f%ld ", inlet);
        break;
      case ET_SI:
        out.add("$s%ld ", inlet);
        break;
      case ET_VI:
        out.add("$~%ld ", inlet);
        break;
      case ET_OP: {
        const char *txt = op_text(op_num(t->ex_cont.v_word));
        if (txt)
          out.add("%s ", txt);
        else
          out.add("ex_print: bad op 0x%lx ", static_cast<unsigned long>(t->ex_cont.v_word));
        break;
      }
      default:
        out.add("ex_print: bad type 0x%lx ", static_cast<unsigned long>(t->ex_type));
        break;
    }
  }
  object_post(owner, "%s", out.text);
}

YOL_END_C
