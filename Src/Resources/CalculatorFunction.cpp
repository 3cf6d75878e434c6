/*
 * Compiles and runs the PostScript-style calculator programs of PDF functions. CompileCalculator
 * splits the program text into tokens. It turns each procedure that feeds if or ifelse into a
 * forward jump over one flat instruction list, and rejects any token it cannot place.
 * RunCalculator pushes the inputs as reals, runs that list once from start to end on a fixed-size
 * operand stack, and reads the outputs off the top. Every value has a kind (integer, real or
 * boolean) that each operator checks, and a refused operand, stack underflow or overflow fails the
 * whole run instead of giving a partial result.
 */
#include "Resources/FunctionKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Pdf/Limits.h"

namespace pdffunction {

namespace {

// Calculator operators. PS_NUMBER pushes `value`; PS_JUMP_FALSE pops a boolean and skips
// `value` instructions when it is false; PS_JUMP skips `value` instructions.
enum PsOp {
    // PS_NUMBER, PS_JUMP_FALSE and PS_JUMP have no name in kPsOps, so they come only from the
    // compiler and never from program text.
    PS_NUMBER, PS_JUMP_FALSE, PS_JUMP,
    PS_ABS, PS_ADD, PS_ATAN, PS_CEILING, PS_COS, PS_CVI, PS_CVR, PS_DIV, PS_EXP, PS_FLOOR,
    PS_IDIV, PS_LN, PS_LOG, PS_MOD, PS_MUL, PS_NEG, PS_ROUND, PS_SIN, PS_SQRT, PS_SUB,
    PS_TRUNCATE,
    PS_AND, PS_BITSHIFT, PS_EQ, PS_FALSE, PS_GE, PS_GT, PS_LE, PS_LT, PS_NE, PS_NOT, PS_OR,
    PS_TRUE, PS_XOR,
    PS_COPY, PS_DUP, PS_EXCH, PS_INDEX, PS_POP, PS_ROLL,
    PS_IF, PS_IFELSE  // only while compiling
};

// CompileBlock looks tokens up here by exact, case-sensitive text; a token that is neither in this
// table nor a number makes compilation fail.
const struct {
    const char* name;
    PsOp op;
} kPsOps[] = {
    {"abs", PS_ABS},     {"add", PS_ADD},     {"atan", PS_ATAN},       {"ceiling", PS_CEILING},
    {"cos", PS_COS},     {"cvi", PS_CVI},     {"cvr", PS_CVR},         {"div", PS_DIV},
    {"exp", PS_EXP},     {"floor", PS_FLOOR}, {"idiv", PS_IDIV},       {"ln", PS_LN},
    {"log", PS_LOG},     {"mod", PS_MOD},     {"mul", PS_MUL},         {"neg", PS_NEG},
    {"round", PS_ROUND}, {"sin", PS_SIN},     {"sqrt", PS_SQRT},       {"sub", PS_SUB},
    {"truncate", PS_TRUNCATE},
    {"and", PS_AND},     {"bitshift", PS_BITSHIFT}, {"eq", PS_EQ},     {"false", PS_FALSE},
    {"ge", PS_GE},       {"gt", PS_GT},       {"le", PS_LE},           {"lt", PS_LT},
    {"ne", PS_NE},       {"not", PS_NOT},     {"or", PS_OR},           {"true", PS_TRUE},
    {"xor", PS_XOR},
    {"copy", PS_COPY},   {"dup", PS_DUP},     {"exch", PS_EXCH},       {"index", PS_INDEX},
    {"pop", PS_POP},     {"roll", PS_ROLL},
    {"if", PS_IF},       {"ifelse", PS_IFELSE},
};

// ---- Compiling.

struct PsScanner {
    const char* p;
    const char* end;
    // Counts every token read across all nested blocks, braces included, so CompileBlock can cap
    // the program's length in tokens as well as in emitted instructions.
    size_t tokens = 0;
};

// The next token: "{", "}" or a word (number or operator). False at the end.
bool NextToken(PsScanner* s, std::string* tok)
{
    // Skips blanks, NUL bytes and comments. A comment runs from % to the end of its line, and the
    // line break after it is then skipped as a blank.
    while (s->p < s->end) {
        char c = *s->p;
        if (c == '%') {
            while (s->p < s->end && *s->p != '\n' && *s->p != '\r')
                s->p++;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0) {
            s->p++;
        } else {
            break;
        }
    }
    if (s->p >= s->end)
        return false;
    // Braces are tokens on their own even when written against a word, so "{1 add}" gives "{",
    // "1", "add" and "}".
    if (*s->p == '{' || *s->p == '}') {
        *tok = std::string(1, *s->p++);
    } else {
        const char* start = s->p;
        // A word stops at a blank, a brace, a % or a NUL, so "2%c" gives the word "2" and then a
        // comment.
        while (s->p < s->end && !strchr(" \t\r\n\f{}%", *s->p) && *s->p != 0)
            s->p++;
        tok->assign(start, s->p);
    }
    s->tokens++;
    return true;
}

// The calculator's integers are those of 32 bits, as in PostScript: an integer token or
// result beyond them is a real, and an operator that needs an integer takes nothing else.
bool FitsInt(double v)
{
    return v >= -2147483648.0 && v <= 2147483647.0;  // false for NaN
}

bool ParseNumberToken(const std::string& tok, PsInstr* in)
{
    char* endp = nullptr;
    // The whole token must be consumed, so "1x" leaves endp at 'x' and is not a number. "inf" and
    // "nan" parse but are not finite, so they go on to the operator lookup and fail there.
    double v = strtod(tok.c_str(), &endp);
    if (!endp || *endp || tok.empty() || !std::isfinite(v))
        return false;
    in->op = PS_NUMBER;
    in->value = v;
    // Only a token with no point or exponent is an integer: "3" is one, while "3.0" and "3e0" are
    // reals of the same value, and "2147483648" is a real because FitsInt refuses it.
    in->isInt = tok.find_first_of(".eE") == std::string::npos && FitsInt(v) && v == std::trunc(v);
    return true;
}

// Compiles the procedure whose "{" has been read, up to its "}". Procedures as operands of
// if and ifelse become forward jumps, so a program runs straight through at most once.
bool CompileBlock(PsScanner* s, int depth, std::vector<PsInstr>* code)
{
    // Each nested "{" adds one level, so nesting deeper than FUNCTION_MAX_DEPTH fails the whole
    // compilation.
    if (depth > FUNCTION_MAX_DEPTH)
        return false;
    // Each procedure read at this level waits here for the next word. Only if (one waiting) and
    // ifelse (two waiting) may use them; a number, any other operator or a closing brace with
    // procedures still waiting fails compilation.
    std::vector<std::vector<PsInstr>> pending;  // procedures waiting for if/ifelse
    std::string tok;
    while (NextToken(s, &tok)) {
        // Checked before each token, so compilation stops as soon as either count passes the
        // limit, even in the middle of a block.
        if (s->tokens > FUNCTION_MAX_PROGRAM || code->size() > FUNCTION_MAX_PROGRAM)
            return false;
        if (tok == "}")
            return pending.empty();
        if (tok == "{") {
            pending.emplace_back();
            // The nested procedure compiles into its own list, which is copied into `code` only
            // when if or ifelse takes it.
            if (!CompileBlock(s, depth + 1, &pending.back()))
                return false;
            continue;
        }
        PsInstr in = {PS_NUMBER, 0, false};
        if (ParseNumberToken(tok, &in)) {
            if (!pending.empty())
                return false;
            code->push_back(in);
            continue;
        }
        int op = -1;
        for (const auto& o : kPsOps)
            if (tok == o.name)
                op = o.op;
        if (op < 0)
            return false;
        if (op == PS_IF) {
            if (pending.size() != 1)
                return false;
            // The offset is the body's length. The run loop adds the offset and then its own pc++,
            // so a false condition lands just past the body.
            code->push_back({PS_JUMP_FALSE, (double)pending[0].size(), false});
            code->insert(code->end(), pending[0].begin(), pending[0].end());
            pending.clear();
        } else if (op == PS_IFELSE) {
            if (pending.size() != 2)
                return false;
            // Example: {1} {2 3} ifelse compiles to JUMP_FALSE 2, 1, JUMP 2, 2, 3. When false, pc
            // 0 + 2 + 1 reaches the 2; when true, the JUMP at pc 2 goes to 2 + 2 + 1 = 5, the end.
            // The +1 skips that JUMP.
            code->push_back({PS_JUMP_FALSE, (double)pending[0].size() + 1, false});
            code->insert(code->end(), pending[0].begin(), pending[0].end());
            code->push_back({PS_JUMP, (double)pending[1].size(), false});
            code->insert(code->end(), pending[1].begin(), pending[1].end());
            pending.clear();
        } else {
            if (!pending.empty())
                return false;
            code->push_back({op, 0, false});
        }
    }
    // Running out of tokens inside a block means its "}" never came.
    return false;  // no closing brace
}

}  // namespace

// The program must open with "{". Compilation stops at the matching "}", so text after it is not
// read. On failure `code` may still hold the instructions emitted before the error.
bool CompileCalculator(const uint8_t* data, size_t size, std::vector<PsInstr>* code)
{
    PsScanner s = {(const char*)data, (const char*)data + size};
    std::string tok;
    if (!NextToken(&s, &tok) || tok != "{")
        return false;
    return CompileBlock(&s, 0, code);
}

namespace {

// ---- Running.

struct PsValue {
    double v;
    // Booleans are stored in v as 1 for true and 0 for false.
    char kind;  // 'i' integer, 'r' real, 'b' boolean
};

// The integer an operator takes: false for a real, a boolean or a number beyond the
// calculator's integers, which the operator refuses as PostScript's rangecheck would.
bool IntOperand(const PsValue& v, int32_t* out)
{
    if (v.kind != 'i' || !FitsInt(v.v) || v.v != std::trunc(v.v))
        return false;
    *out = (int32_t)v.v;
    return true;
}

// The operand stack of one run.
struct PsStack {
    PsValue v[FUNCTION_MAX_STACK];
    int n = 0;

    // Top and the operators read below n without their own checks, so every caller calls Has
    // first.
    bool Has(int k) const { return n >= k; }
    bool Push(double value, char kind)
    {
        if (n >= FUNCTION_MAX_STACK)
            return false;
        v[n++] = {value, kind};
        return true;
    }
    PsValue& Top() { return v[n - 1]; }
};

// dup, pop, exch, copy, index and roll.
bool StackOp(int op, PsStack* s)
{
    PsValue* stack = s->v;
    int& n = s->n;
    switch (op) {
    case PS_DUP:
        // dup copies the top value with its kind, and fails if the stack is empty or already full.
        return s->Has(1) && s->Push(s->Top().v, s->Top().kind);
    case PS_POP:
        if (!s->Has(1))
            return false;
        n--;
        return true;
    case PS_EXCH:
        if (!s->Has(2))
            return false;
        std::swap(stack[n - 1], stack[n - 2]);
        return true;
    case PS_COPY:
    case PS_INDEX: {
        int32_t k;
        if (!s->Has(1) || !IntOperand(s->Top(), &k))
            return false;
        n--;
        if (op == PS_COPY) {
            // a b c 2 copy gives a b c b c. k may be 0, which changes nothing, but not more than
            // the values below the popped operand, and the result must fit the stack.
            if (k < 0 || k > n || n + k > FUNCTION_MAX_STACK)
                return false;
            for (int i = 0; i < k; i++)
                stack[n + i] = stack[n - k + i];
            n += k;
        } else {
            // 0 index duplicates the top; k must name a value below the popped operand, so k < n.
            if (k < 0 || k >= n)
                return false;
            stack[n] = stack[n - 1 - k];
            n++;
        }
        return true;
    }
    case PS_ROLL: {
        int32_t j, k;
        // j is the top and k the value below it, as in PostScript's n j roll.
        if (!s->Has(2) || !IntOperand(stack[n - 1], &j) || !IntOperand(stack[n - 2], &k))
            return false;
        n -= 2;
        if (k < 0 || k > n)
            return false;
        if (k > 0) {
            // j is brought into 0..k-1 so that rotate gets a valid middle. With a b c, 3 1 roll
            // keeps j at 1 and rotates around c, giving c a b; 3 -1 roll turns j into 2, giving b
            // c a.
            j %= k;
            if (j < 0)
                j += k;
            std::rotate(stack + n - k, stack + n - j, stack + n);
        }
        return true;
    }
    default:
        return false;
    }
}

bool IsOneOperand(int op)
{
    switch (op) {
    case PS_ABS: case PS_NEG: case PS_CEILING: case PS_FLOOR: case PS_ROUND:
    case PS_TRUNCATE: case PS_CVI: case PS_CVR: case PS_SQRT: case PS_SIN: case PS_COS:
    case PS_LN: case PS_LOG: case PS_NOT:
        return true;
    default:
        return false;
    }
}

// The operators of one operand, applied to the top of the stack in place.
bool OneOperand(int op, PsValue* top)
{
    double v = top->v;
    char k = top->kind;
    if (op == PS_NOT) {
        int32_t x;
        // For a boolean, not is logical (true, stored as 1, becomes 0); for an integer it is
        // bitwise, so 0 not gives -1.
        if (k == 'b')
            v = v == 0;
        else if (IntOperand(*top, &x))
            v = (double)~x;
        else
            return false;
    } else if (k == 'b') {
        // Every other one-operand operator takes only numbers.
        return false;
    } else {
        switch (op) {
        case PS_ABS: v = std::fabs(v); break;
        case PS_NEG: v = -v; break;
        case PS_CEILING: v = std::ceil(v); break;
        case PS_FLOOR: v = std::floor(v); break;
        // Halves round toward positive infinity: 2.5 gives 3 and -2.5 gives -2.
        case PS_ROUND: v = std::floor(v + 0.5); break;
        case PS_TRUNCATE: v = std::trunc(v); break;
        case PS_CVI: v = std::trunc(v); k = 'i'; break;
        case PS_CVR: k = 'r'; break;
        case PS_SQRT: v = std::sqrt(v); k = 'r'; break;
        // Angles are in degrees, so 90 sin gives 1.
        case PS_SIN: v = std::sin(v * M_PI / 180); k = 'r'; break;
        case PS_COS: v = std::cos(v * M_PI / 180); k = 'r'; break;
        case PS_LN: v = std::log(v); k = 'r'; break;
        case PS_LOG: v = std::log10(v); k = 'r'; break;
        default: break;
        }
    }
    v = Finite(v);
    // An integer result that leaves the 32-bit range becomes real, so -2147483648 neg gives
    // 2147483648 as a real. cvi fails instead, because it must give an integer.
    if (k == 'i' && !FitsInt(v)) {
        if (op == PS_CVI)
            return false;
        k = 'r';
    }
    *top = {v, k};
    return true;
}

// The operators of two operands: a op b into *out; false for operands the operator refuses.
bool TwoOperands(int op, const PsValue& a, const PsValue& b, PsValue* out)
{
    // a is the deeper operand and b the top, so a b sub computes a - b. The result kind starts as
    // integer only when both operands are integers.
    bool ints = a.kind == 'i' && b.kind == 'i';
    bool bools = a.kind == 'b' && b.kind == 'b';
    bool nums = a.kind != 'b' && b.kind != 'b';
    double r = 0;
    char k = ints ? 'i' : 'r';
    switch (op) {
    case PS_ADD: case PS_SUB: case PS_MUL:
        if (!nums)
            return false;
        r = op == PS_ADD ? a.v + b.v : op == PS_SUB ? a.v - b.v : a.v * b.v;
        break;
    case PS_DIV:
        if (!nums || b.v == 0)
            return false;
        r = a.v / b.v;
        // div always gives a real, even for 4 2 div.
        k = 'r';
        break;
    case PS_IDIV: case PS_MOD:
        if (!ints || b.v == 0)
            return false;
        // Both truncate toward zero, and mod takes the sign of a: -7 2 idiv gives -3 and -7 3 mod
        // gives -1.
        r = op == PS_IDIV ? std::trunc(a.v / b.v) : std::fmod(a.v, b.v);
        break;
    case PS_ATAN: {
        if (!nums || (a.v == 0 && b.v == 0))
            return false;
        // atan takes num den and returns degrees in 0 to 360: -1 0 atan gets -90 from atan2 and
        // then 270.
        r = std::atan2(a.v, b.v) * 180 / M_PI;
        if (r < 0)
            r += 360;
        k = 'r';
        break;
    }
    case PS_EXP:
        if (!nums)
            return false;
        r = std::pow(a.v, b.v);
        k = 'r';
        break;
    case PS_EQ: case PS_NE:
        // eq and ne compare two booleans or two numbers of any kinds, so 1 1.0 eq is true; a
        // boolean against a number is refused.
        if (!bools && !nums)
            return false;
        r = (a.v == b.v) == (op == PS_EQ);
        k = 'b';
        break;
    case PS_GE: case PS_GT: case PS_LE: case PS_LT:
        if (!nums)
            return false;
        r = op == PS_GE ? a.v >= b.v : op == PS_GT ? a.v > b.v
          : op == PS_LE ? a.v <= b.v : a.v < b.v;
        k = 'b';
        break;
    case PS_AND: case PS_OR: case PS_XOR:
        // Two booleans give a logical result; otherwise both operands must be integers and the
        // operation is bitwise, so a boolean mixed with a number fails in IntOperand.
        if (bools) {
            bool x = a.v != 0, y = b.v != 0;
            r = op == PS_AND ? (x && y) : op == PS_OR ? (x || y) : (x != y);
            k = 'b';
        } else {
            int32_t x, y;
            if (!IntOperand(a, &x) || !IntOperand(b, &y))
                return false;
            r = (double)(op == PS_AND ? (x & y) : op == PS_OR ? (x | y) : (x ^ y));
        }
        break;
    case PS_BITSHIFT: {
        int32_t x, s;
        if (!IntOperand(a, &x) || !IntOperand(b, &s))
            return false;
        // The shift works on the 32 bits as unsigned, so a right shift fills with zeros: -8 -1
        // bitshift gives 2147483644. A shift of 32 or more in either direction gives 0.
        uint32_t u = (uint32_t)x;
        u = s >= 32 || s <= -32 ? 0 : s >= 0 ? u << s : u >> -s;
        r = (int32_t)u;
        break;
    }
    default:
        return false;
    }
    r = Finite(r);
    // An integer result beyond the integers becomes real, as in PostScript.
    if (k == 'i' && !FitsInt(r))
        k = 'r';
    *out = {r, k};
    return true;
}

// Runs the code straight through: jumps only go forward.
bool RunProgram(const std::vector<PsInstr>& code, PsStack* s)
{
    // Each jump adds its offset to pc before the loop's own pc++, so control only moves forward
    // and the loop ends after at most code.size() steps.
    for (size_t pc = 0; pc < code.size(); pc++) {
        const PsInstr& in = code[pc];
        switch (in.op) {
        case PS_NUMBER:
            if (!s->Push(in.value, in.isInt ? 'i' : 'r'))
                return false;
            break;
        case PS_JUMP_FALSE:
            // The condition must be a boolean, and it is popped whatever its value; false is
            // stored as 0.
            if (!s->Has(1) || s->Top().kind != 'b')
                return false;
            s->n--;
            if (s->v[s->n].v == 0)
                pc += (size_t)in.value;
            break;
        case PS_JUMP:
            pc += (size_t)in.value;
            break;
        case PS_TRUE:
        case PS_FALSE:
            if (!s->Push(in.op == PS_TRUE, 'b'))
                return false;
            break;
        case PS_DUP: case PS_POP: case PS_EXCH: case PS_COPY: case PS_INDEX: case PS_ROLL:
            if (!StackOp(in.op, s))
                return false;
            break;
        default:
            if (IsOneOperand(in.op)) {
                if (!s->Has(1) || !OneOperand(in.op, &s->Top()))
                    return false;
            } else {
                if (!s->Has(2))
                    return false;
                // Both operands are popped and the result is written over the deeper one; n++ then
                // leaves exactly one value in their place.
                s->n -= 2;
                if (!TwoOperands(in.op, s->v[s->n], s->v[s->n + 1], &s->v[s->n]))
                    return false;
                s->n++;
            }
            break;
        }
    }
    return true;
}

}  // namespace

bool RunCalculator(const PdfFunction& f, const double* in, double* out)
{
    PsStack s;
    for (int i = 0; i < f.inputs; i++)
        s.v[s.n++] = {in[i], 'r'};
    // More values than outputs are allowed; fewer fail the run.
    if (!RunProgram(f.program, &s) || s.n < f.outputs)
        return false;
    // The outputs are the top f.outputs values, deepest first: with two outputs and x y z on the
    // stack, out gets y and then z.
    for (int j = 0; j < f.outputs; j++)
        out[j] = s.v[s.n - f.outputs + j].v;
    return true;
}

}  // namespace pdffunction
