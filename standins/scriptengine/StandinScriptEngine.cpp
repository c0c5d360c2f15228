// The stand-in script engine (see StandinScriptEngine.h); built on the script interface header and core's
// typed value alone, without the framework.
#include "standins/scriptengine/StandinScriptEngine.h"

#include "core/FHostAllocator.h"
#include "platform/components/FHostInterfaces.h"
#include "platform/components/FPluginFactoryInterface.h"
#include "standins/StandinIdentifier.h"
#include "standins/components/StandinComponents.h"
#include "standins/components/StandinCounted.h"
#include "ui/skin/scripts/FScriptInterfaces.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#ifndef STANDIN_SCRIPT_VARIANT
// Three values change behaviour: 2 makes the engine's initialize fail, 3 keeps the engine
// interface out of its queryInterface, and 4 switches faultIn on. With 1 none of these branches is
// taken.
#define STANDIN_SCRIPT_VARIANT 1
#endif

namespace standinscript {

// The "FaultAt" engine (variant 4) faults in the call the environment variable STANDIN_FAULT_AT names.
void faultIn(const char* call)
{
    if (STANDIN_SCRIPT_VARIANT != 4)
        return;
    char text[32] = {};
    // The buffer starts zeroed, so an unset variable leaves an empty text, which matches none of
    // the call names passed in.
    GetEnvironmentVariableA(STANDIN_FAULT_AT, text, sizeof text);
    if (std::strcmp(text, call) == 0)
        *static_cast<volatile int32*>(nullptr) = 1; // the module's fault
}

// The host's allocator, found at initialize; texts handed to the host are allocated there.
FHostAllocator* gAllocator = nullptr;

//------------------------------------------------------------------------------------------------------------
// Values
//------------------------------------------------------------------------------------------------------------

struct Function;

// A tagged value: kind says which field counts. Only o is owned, by reference count; it is
// non-null exactly when kind is kObject, and copy, drop and object() keep it so. Code that has
// checked the kind may therefore use o without a null test.
class Value
{
public:
    enum Kind { kNone, kInt, kFloat, kText, kObject, kFunction };

    Value() {}
    static Value integer(int64 v)
    {
        Value value;
        value.kind = kInt;
        value.i = v;
        return value;
    }
    static Value decimal(double v)
    {
        Value value;
        value.kind = kFloat;
        value.d = v;
        return value;
    }
    static Value text(const std::string& v)
    {
        Value value;
        value.kind = kText;
        value.s = v;
        return value;
    }
    // Takes a reference of its own.
    static Value object(FScriptInterface* v)
    {
        Value value;
        // A null pointer becomes an empty value, not a kObject with nothing behind it; a class
        // creator that returns null reaches the script this way.
        if (!v)
            return value;
        value.kind = kObject;
        value.o = v;
        v->addRef();
        return value;
    }
    // The pointer is borrowed. It stays valid as long as the context that compiled the function,
    // because the context does not remove functions from its list.
    static Value function(Function* v)
    {
        Value value;
        value.kind = kFunction;
        value.f = v;
        return value;
    }
    // The host's value: copied, an object with a reference of its own; the typed value is cleared (which
    // gives back what it owned).
    static Value take(FTypedValue& typed)
    {
        Value value;
        switch (typed.getBaseType()) {
        case FTypedValue::kInt:
            value = integer(typed.getInt());
            break;
        case FTypedValue::kFloat:
            value = decimal(typed.getFloat());
            break;
        case FTypedValue::kText:
            // A null text is turned into an empty one, since building a std::string from a null
            // pointer is undefined.
            value = text(typed.getText() ? typed.getText() : "");
            break;
        case FTypedValue::kObject:
            value = object(static_cast<FScriptInterface*>(typed.getObject()));
            break;
        case FTypedValue::kFunction:
            value = function(static_cast<Function*>(typed.getFunction()));
            break;
        default:
            break;
        }
        // Clearing has to come last: the text and the object above are read out of the typed
        // value, and the new reference must exist before the old one is given back.
        typed.clear();
        return value;
    }

    Value(const Value& other) { copy(other); }
    Value& operator=(const Value& other)
    {
        // Without this test, assigning a value to itself would drop its object first and then copy
        // from the emptied value.
        if (this != &other) {
            drop();
            copy(other);
        }
        return *this;
    }
    ~Value() { drop(); }

    // Borrowed for a call: the value stays alive meanwhile.
    void lend(FTypedValue& out) const
    {
        switch (kind) {
        case kInt:
            out.setInt(i);
            break;
        case kFloat:
            out.setFloat(d);
            break;
        case kText:
            // The pointer leads into this value's own string, so the value must be neither changed
            // nor destroyed while the receiver uses it.
            out.setText(s.c_str());
            break;
        case kObject:
            out.setObject(o);
            break;
        case kFunction:
            out.setFunction(f);
            break;
        default:
            out.clear();
            break;
        }
    }
    // Handed over as a result: texts through the host's allocator, objects with a reference for the
    // receiver.
    void give(FTypedValue& out) const
    {
        if (kind == kText && gAllocator) {
            // One byte more than the length, for the terminator: "abc" takes 4 bytes.
            char* copy = static_cast<char*>(gAllocator->allocate(uint32(s.size() + 1)));
            if (copy) {
                std::memcpy(copy, s.c_str(), s.size() + 1);
                out.setHostText(copy);
                return;
            }
        }
        if (kind == kObject) {
            // This value keeps its own reference and releases it in its destructor, so the
            // receiver needs a second one. Without it, the end of runBody would take the object
            // away from the caller.
            o->addRef();
            out.setOwnedObject(o);
            return;
        }
        lend(out);
    }

    Kind kind = kNone;
    int64 i = 0;
    double d = 0;
    std::string s;
    FScriptInterface* o = nullptr;
    Function* f = nullptr;

private:
    // Expects that this value holds no object at the time: the constructor starts with a null o,
    // and the assignment calls drop first. Otherwise the reference held before would be lost.
    void copy(const Value& other)
    {
        kind = other.kind;
        i = other.i;
        d = other.d;
        s = other.s;
        o = other.o;
        f = other.f;
        if (o)
            o->addRef();
    }
    void drop()
    {
        if (o)
            o->release();
        // Cleared so that a later drop, at the latest in the destructor, does not release the
        // object twice. The other fields may keep old contents, because kind no longer selects
        // them.
        o = nullptr;
        kind = kNone;
    }
};

//------------------------------------------------------------------------------------------------------------
// Parsed programs
//------------------------------------------------------------------------------------------------------------

struct Expr
{
    // The kind decides which fields are filled: kCall uses name and arguments, kMember target and
    // name, kMethod all three, kAdd and kSub target and right. For example, a.b(1) + 2 is a kAdd
    // whose target is the kMethod b on the name a, and whose right is the literal 2.
    enum Kind { kLiteral, kName, kCall, kMember, kMethod, kAdd, kSub };
    Kind kind = kLiteral;
    Value literal;
    std::string name;   // a name, a member or a method
    std::unique_ptr<Expr> target; // the object of a member or method; the left side of + and -
    std::unique_ptr<Expr> right;
    std::vector<std::unique_ptr<Expr>> arguments;
};

// One parsed line. target is filled for kSetMember alone, where it is the name of the object; the
// value to store is in value.
struct Statement
{
    enum Kind { kExpression, kAssign, kSetMember, kReturn };
    Kind kind = kExpression;
    // Counted from 1 within the compiled text. The parser sees a single line and cannot know it,
    // so compile fills it in.
    int32 line = 0;
    std::string name;   // the variable, or the member set
    std::unique_ptr<Expr> target;
    std::unique_ptr<Expr> value; // null for a bare return
};

typedef std::vector<std::unique_ptr<Statement>> Block;

// Keeps its own copy of the source name because it outlives its script: releasing the script
// leaves the function in the context, where it can still be called and report errors.
struct Function
{
    std::string name;
    std::string source;
    Block body;
};

// The top-level statements of one compiled text. Its address serves as the handle the host gets
// from compile.
struct Script
{
    std::string source;
    Block body;
};

// A recursive-descent parser for a single line, used once and thrown away. The methods share the
// position at and move it forward as they accept text; a failure comes back as null or false with
// the reason in error.
class Parser
{
public:
    explicit Parser(const std::string& line) : text(line), at(0) {}

    // Null with the reason when the line is no statement.
    std::unique_ptr<Statement> statement(std::string& error)
    {
        // The forms are tried in order: return, then name = value, then name.member = value, and
        // at last a plain expression, for which the position goes back to the start.
        std::unique_ptr<Statement> made(new Statement());
        skip();
        if (word("return")) {
            made->kind = Statement::kReturn;
            skip();
            // With nothing after the keyword the value stays null, and the caller of the body
            // receives an empty value.
            if (at < text.size()) {
                made->value = expression(error);
                if (!made->value)
                    return nullptr;
            }
            return finished(std::move(made), error);
        }
        const size_t start = at;
        std::string name = identifier();
        skip();
        // A single '=' decides for an assignment. In "a == 1" the second '=' is then read as the
        // start of the value and fails with "expression expected".
        if (!name.empty() && peek() == '=') {
            ++at;
            made->kind = Statement::kAssign;
            made->name = name;
            made->value = expression(error);
            return made->value ? finished(std::move(made), error) : nullptr;
        }
        if (!name.empty() && peek() == '.') {
            // name.member = value, else an expression
            const size_t afterName = at;
            ++at;
            skip();
            std::string member = memberName();
            skip();
            // Just one member level can be assigned. "a.b = 1" is taken here, while "a.b.c = 1"
            // falls through to the expression, which stops before the '=' and ends in "unexpected
            // text".
            if (!member.empty() && peek() == '=') {
                ++at;
                made->kind = Statement::kSetMember;
                made->target.reset(new Expr());
                made->target->kind = Expr::kName;
                made->target->name = name;
                made->name = member;
                made->value = expression(error);
                return made->value ? finished(std::move(made), error) : nullptr;
            }
            at = afterName;
        }
        // Goes back before the name, so that expression reads the line from its beginning, as in
        // "a.b(1)".
        at = start;
        made->kind = Statement::kExpression;
        made->value = expression(error);
        return made->value ? finished(std::move(made), error) : nullptr;
    }

private:
    std::unique_ptr<Statement> finished(std::unique_ptr<Statement> made, std::string& error)
    {
        skip();
        // The whole line must be used up; this is what refuses "1 2" after the 1 has been parsed.
        if (at < text.size()) {
            error = "unexpected text";
            return nullptr;
        }
        return made;
    }

    // Collects + and - from left to right, each result becoming the left side of the next: "5 - 2
    // - 1" is (5 - 2) - 1, which gives 2. Parentheses for grouping are not part of the grammar, as
    // primary has no case for them.
    std::unique_ptr<Expr> expression(std::string& error)
    {
        std::unique_ptr<Expr> left = primary(error);
        while (left) {
            skip();
            const char c = peek();
            if (c != '+' && c != '-')
                break;
            ++at;
            std::unique_ptr<Expr> combined(new Expr());
            combined->kind = c == '+' ? Expr::kAdd : Expr::kSub;
            combined->target = std::move(left);
            // The operator is already consumed, so a minus found now belongs to a number: "5 - -2"
            // gives 7, while in "5 -2" the minus is the operator and the result is 3.
            combined->right = primary(error);
            if (!combined->right)
                return nullptr;
            left = std::move(combined);
        }
        return left;
    }

    std::unique_ptr<Expr> primary(std::string& error)
    {
        skip();
        std::unique_ptr<Expr> made(new Expr());
        const char c = peek();
        if (c == '"') {
            // The text runs to the next quote. There are no escapes, so a text cannot contain a
            // quote itself.
            const size_t end = text.find('"', at + 1);
            if (end == std::string::npos) {
                error = "unterminated text";
                return nullptr;
            }
            made->literal = Value::text(text.substr(at + 1, end - at - 1));
            at = end + 1;
            return made;
        }
        // A minus counts as a sign only when a digit follows directly; "-x" is refused with
        // "expression expected". The cast is needed because isdigit is undefined for negative char
        // values.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '-' && at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1])))) {
            const char* begin = text.c_str() + at;
            char* end = nullptr;
            const bool hex = (c == '0' && at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X'));
            // The base is given explicitly, so "010" is 10 and "0x10" is 16. Hex takes no sign:
            // "-0x10" reads as 0 and leaves "x10" behind, which is then refused. A whole number
            // beyond 64 bits is clamped by strtoll, not reported.
            long long whole = std::strtoll(begin, &end, hex ? 16 : 10);
            if (!hex && *end == '.') {
                // The number is read again from its beginning: for "1.5" strtoll stopped at the
                // dot with 1, and strtod now gives 1.5 and moves end behind it. An exponent is
                // accepted only in this form, so "2e3" is refused.
                made->literal = Value::decimal(std::strtod(begin, &end));
            } else {
                made->literal = Value::integer(whole);
            }
            at += size_t(end - begin);
            // Literals return here, ahead of the member loop below, so a dot can follow names,
            // calls and members but not a number or a text.
            return made;
        }
        std::string name = identifier();
        if (name.empty()) {
            error = "expression expected";
            return nullptr;
        }
        made->kind = Expr::kName;
        made->name = name;
        skip();
        if (peek() == '(') {
            made->kind = Expr::kCall;
            if (!arguments(made->arguments, error))
                return nullptr;
        }
        // Each round wraps what has been read so far as the target of the next access, so the last
        // member ends up outermost: a.b(1).c is the member c of the method call b on the name a.
        for (;;) {
            skip();
            if (peek() != '.')
                break;
            ++at;
            skip();
            std::string member = memberName();
            if (member.empty()) {
                error = "member expected";
                return nullptr;
            }
            std::unique_ptr<Expr> access(new Expr());
            access->kind = Expr::kMember;
            access->name = member;
            access->target = std::move(made);
            skip();
            if (peek() == '(') {
                access->kind = Expr::kMethod;
                if (!arguments(access->arguments, error))
                    return nullptr;
            }
            made = std::move(access);
        }
        return made;
    }

    // Called with the position on the opening parenthesis and leaves it behind the closing one. A
    // trailing comma as in "f(1,)" fails, because another expression must follow it.
    bool arguments(std::vector<std::unique_ptr<Expr>>& out, std::string& error)
    {
        ++at; // '('
        skip();
        if (peek() == ')') {
            ++at;
            return true;
        }
        for (;;) {
            std::unique_ptr<Expr> argument = expression(error);
            if (!argument)
                return false;
            out.push_back(std::move(argument));
            skip();
            if (peek() == ',') {
                ++at;
                continue;
            }
            if (peek() == ')') {
                ++at;
                return true;
            }
            error = "')' expected";
            return false;
        }
    }

    // Returns an empty text and consumes nothing when no letter or underscore stands here; callers
    // use that as the sign that there is no name.
    std::string identifier()
    {
        const size_t start = at;
        if (at < text.size() && (std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '_'))
            while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
                ++at;
        return text.substr(start, at - start);
    }

    // A name, or a number that names a property id.
    std::string memberName()
    {
        if (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            const size_t start = at;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
                ++at;
            return text.substr(start, at - start);
        }
        return identifier();
    }

    // Matches the keyword as a whole word only, so "returned" and "return_1" remain ordinary
    // names. The position moves only on a match.
    bool word(const char* keyword)
    {
        const size_t length = std::strlen(keyword);
        if (text.compare(at, length, keyword) != 0)
            return false;
        if (at + length < text.size() && (std::isalnum(static_cast<unsigned char>(text[at + length])) || text[at + length] == '_'))
            return false;
        at += length;
        return true;
    }

    // Answers a null character at the end, so callers can compare the result without checking the
    // length first.
    char peek() const { return at < text.size() ? text[at] : '\0'; }
    void skip()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    }

    std::string text;
    size_t at;
};

// Also removes a carriage return: compile splits at the line feed alone, and with Windows line
// ends the "\r" would otherwise stay and break the comparison with "end".
std::string trimmed(const std::string& line)
{
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(line[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(line[end - 1])))
        --end;
    return line.substr(begin, end - begin);
}

//------------------------------------------------------------------------------------------------------------
// The context
//------------------------------------------------------------------------------------------------------------

class Context : public FScriptEngineContext, private StandinCounted
{
public:
    ~Context()
    {
        // Gives back the references addObject took. Objects held in variables are released by the
        // Value destructors.
        for (auto& entry : objects)
            entry.second->release();
    }

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        return standinAnswerInterface<FScriptEngineContext>(this, iid, obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }

    tresult CM_COMCALL setOwner(void* newOwner) override
    {
        owner = newOwner;
        return kResultOk;
    }
    void* CM_COMCALL getOwner() override { return owner; }
    tresult CM_COMCALL setErrorSink(FScriptErrorSink* newSink) override
    {
        sink = newSink;
        return kResultOk;
    }
    tresult CM_COMCALL reportError(const char* message, int32) override
    {
        // Goes through the shorter report, so a host function that calls this while a script runs
        // has its message placed at the running statement.
        report(0, "", message ? message : "");
        return kResultOk;
    }
    tresult CM_COMCALL registerClass(const FScriptClassDescriptor* descriptor) override
    {
        if (!descriptor || !descriptor->name[0])
            return kInvalidArgument;
        // The pointer is stored, not a copy, so the descriptor must live as long as the context.
        // Registering the same name again replaces the earlier class.
        classes[descriptor->name] = descriptor;
        return kResultOk;
    }
    tresult CM_COMCALL addObject(const char* name, FScriptInterface* object) override
    {
        faultIn("addObject");
        if (!name || !*name || !object)
            return kInvalidArgument;
        // Taken before the old entry is released: if the host adds the same object under the same
        // name again, releasing first could destroy it.
        object->addRef();
        auto found = objects.find(name);
        if (found != objects.end()) {
            found->second->release();
            found->second = object;
        } else {
            objects[name] = object;
        }
        return kResultOk;
    }
    tresult CM_COMCALL addFunction(const char* name, FScriptFunction function, int32, int32) override
    {
        if (!name || !*name || !function)
            return kInvalidArgument;
        hostFunctions[name] = function;
        return kResultOk;
    }
    tresult CM_COMCALL unused1() override { return kNotImplemented; }
    tresult CM_COMCALL unused2() override { return kNotImplemented; }

    // Parses the whole text into local objects and hands them to the context at the end, so a
    // syntax error in the last line leaves no functions or script behind from the lines before it.
    tresult CM_COMCALL compile(void** handle, const char* text, int32 length, int32,
                               const FScriptCompileOptions* options) override
    {
        faultIn("compile");
        if (!handle)
            return kInvalidArgument;
        *handle = nullptr;
        if (!text || length < 0)
            return kInvalidArgument;
        std::unique_ptr<Script> script(new Script());
        // The options are read only if their stated size covers the structure known here;
        // otherwise the source name stays empty.
        if (options && options->size >= int32(sizeof(FScriptCompileOptions)) && options->source)
            script->source = options->source;
        std::vector<std::unique_ptr<Function>> defined;
        Block* block = &script->body;
        // Built from pointer and length, so the host's text needs no terminator.
        const std::string all(text, size_t(length));
        size_t start = 0;
        int32 line = 0;
        while (start <= all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos)
                end = all.size();
            // Counted before blank lines and comments are skipped, so the numbers match the lines
            // of the text as the host sees it, beginning with 1.
            ++line;
            const std::string statement = trimmed(all.substr(start, end - start));
            start = end + 1;
            if (statement.empty() || statement[0] == '#' || statement.compare(0, 2, "//") == 0)
                continue;
            if (statement.compare(0, 9, "function ") == 0) {
                const std::string name = trimmed(statement.substr(9));
                // Functions cannot be nested: a new one may start only while statements go to the
                // script's own body.
                if (block != &script->body || name.empty()) {
                    report(kStandinScriptSyntaxError, statement, "misplaced function", script->source, line);
                    return kResultFalse;
                }
                defined.emplace_back(new Function());
                defined.back()->name = name;
                defined.back()->source = script->source;
                // Points into a Function on the heap, so it stays valid when defined grows.
                block = &defined.back()->body;
                continue;
            }
            if (statement == "end") {
                if (block == &script->body) {
                    report(kStandinScriptSyntaxError, statement, "end without function", script->source, line);
                    return kResultFalse;
                }
                block = &script->body;
                continue;
            }
            std::string error;
            std::unique_ptr<Statement> parsed = Parser(statement).statement(error);
            if (!parsed) {
                report(kStandinScriptSyntaxError, statement, error, script->source, line);
                return kResultFalse;
            }
            parsed->line = line;
            block->push_back(std::move(parsed));
        }
        if (block != &script->body) {
            report(kStandinScriptSyntaxError, "", "function without end", script->source, line);
            return kResultFalse;
        }
        for (auto& function : defined) {
            Function* raw = function.release();
            functions.emplace_back(raw);
            // A later definition takes over the name, but the earlier Function stays in the list,
            // as variables or the host may still hold its address.
            functionNames[raw->name] = raw;
        }
        // The script itself stays in place when the vector grows, since just its unique_ptr moves;
        // the handle therefore remains valid until releaseScript.
        scripts.push_back(std::move(script));
        *handle = scripts.back().get();
        return kResultOk;
    }

    tresult CM_COMCALL run(void* handle, FTypedValue* result) override
    {
        faultIn("run");
        // The handle is checked against the list before use, so one that has been released gives
        // kInvalidArgument. A script error gives kResultFalse instead.
        Script* script = findScript(handle);
        return script ? runBody(script->body, script->source, result) : kInvalidArgument;
    }

    tresult CM_COMCALL releaseScript(void* handle) override
    {
        faultIn("releaseScript");
        for (auto it = scripts.begin(); it != scripts.end(); ++it)
            if (it->get() == handle) {
                // Removes the top-level code only. The functions the script defined and the
                // variables it set belong to the context and remain.
                scripts.erase(it);
                return kResultOk;
            }
        return kInvalidArgument;
    }

    tresult CM_COMCALL callFunction(int32, void* reference, FScriptArguments*, FTypedValue* result) override
    {
        faultIn("callFunction");
        Function* function = findFunction(reference);
        // Functions have no parameters; the body works on the context's variables, and its return
        // value becomes the result.
        return function ? runBody(function->body, function->source, result) : kInvalidArgument;
    }

private:
    Script* findScript(void* handle) const
    {
        // Compares addresses without following the handle, so a stale one does no harm here.
        for (const auto& script : scripts)
            if (script.get() == handle)
                return script.get();
        return nullptr;
    }
    Function* findFunction(void* reference) const
    {
        for (const auto& function : functions)
            if (function.get() == reference)
                return function.get();
        return nullptr;
    }

    void report(int32 code, const std::string& text, const std::string& description, const std::string& source,
                int32 line)
    {
        // Without a sink the error is dropped, yet the failing call still returns its error code.
        if (!sink)
            return;
        FScriptError error = {};
        error.size = int32(sizeof error);
        error.code = code;
        // The texts in the error are borrowed from the strings passed in, so a sink that wants to
        // keep them must copy them.
        error.text = text.c_str();
        error.source = source.c_str();
        error.line = line;
        error.description = description.c_str();
        sink->report(0, &error);
    }
    // What the host reports: at the statement that runs.
    void report(int32 code, const std::string& text, const std::string& description)
    {
        report(code, text, description, runningSource, runningLine);
    }

    // Runs a script's or a function's body; its answer, when asked for, goes to the caller.
    tresult runBody(const Block& block, const std::string& source, FTypedValue* result)
    {
        Value answer;
        if (!execute(block, source, answer))
            return kResultFalse;
        if (result)
            answer.give(*result);
        return kResultOk;
    }

    // Runs the statements; false after an error (reported). A return ends the block with its value.
    bool execute(const Block& block, const std::string& source, Value& answer)
    {
        // A body may call another function in the middle of a statement. Restoring source and line
        // afterwards makes an error later in the same statement point at the caller again.
        const std::string outerSource = runningSource;
        const int32 outerLine = runningLine;
        runningSource = source;
        bool ok = true;
        for (const auto& statement : block) {
            // Set before anything is evaluated, so reports raised during the evaluation carry this
            // statement's line.
            runningLine = statement->line;
            Value value;
            if (statement->value && !evaluate(*statement->value, value)) {
                // Leaves the loop instead of returning, so that the outer source and line are
                // restored on failure too.
                ok = false;
                break;
            }
            if (statement->kind == Statement::kAssign) {
                // Variables belong to the context, not to the body: a function that assigns a name
                // changes it for its caller and for later runs as well.
                variables[statement->name] = value;
            } else if (statement->kind == Statement::kSetMember) {
                Value object;
                int32 id = 0;
                // The new value has been evaluated by now, so calls on the right side take effect
                // before the object on the left is looked up.
                if (!evaluate(*statement->target, object) || !memberId(object, statement->name, true, id)) {
                    ok = false;
                    break;
                }
                FTypedValue typed;
                value.lend(typed);
                object.o->setProperty(int8(id), &typed);
            } else if (statement->kind == Statement::kReturn) {
                answer = value;
                break;
            }
        }
        runningSource = outerSource;
        runningLine = outerLine;
        return ok;
    }

    // Turns a member name into the id the object's interface expects, by searching its class
    // descriptor; the first match wins. Failures are reported here, so callers simply return
    // false.
    bool memberId(const Value& object, const std::string& name, bool property, int32& id)
    {
        if (object.kind != Value::kObject) {
            report(kStandinScriptUnknownName, name, "member of no object");
            return false;
        }
        const FScriptClassDescriptor* descriptor = object.o->getScriptClass();
        // A property written as a number is used as the id directly, even for an object without a
        // descriptor: x.12 gives 12. Methods do not take this way and are looked up by name.
        if (property && std::isdigit(static_cast<unsigned char>(name[0]))) {
            id = std::atoi(name.c_str());
            return true;
        }
        if (descriptor) {
            const int32 count = property ? descriptor->propertyCount : descriptor->methodCount;
            for (int32 n = 0; n < count; ++n) {
                const char* entry = property ? descriptor->properties[n].name : descriptor->methods[n].name;
                if (entry && name == entry) {
                    id = property ? descriptor->properties[n].id : descriptor->methods[n].id;
                    return true;
                }
            }
        }
        report(kStandinScriptUnknownName, name, property ? "unknown property" : "unknown method");
        return false;
    }

    bool evaluateArguments(const std::vector<std::unique_ptr<Expr>>& expressions, std::vector<Value>& values)
    {
        for (const auto& expression : expressions) {
            values.emplace_back();
            // The reference to the last element stays valid during the call, because nested calls
            // collect their arguments in vectors of their own.
            if (!evaluate(*expression, values.back()))
                return false;
        }
        return true;
    }

    // Fills out and returns true, or returns false after the error has been reported. Callers must
    // then stop without reporting again.
    bool evaluate(const Expr& expression, Value& out)
    {
        switch (expression.kind) {
        case Expr::kLiteral:
            out = expression.literal;
            return true;
        case Expr::kName:
            return lookUp(expression.name, out);
        case Expr::kAdd:
        case Expr::kSub: {
            Value left, right;
            if (!evaluate(*expression.target, left) || !evaluate(*expression.right, right))
                return false;
            // Operands that are not whole numbers count as 0: 1.5 + 2 gives 2, and "x" + 2 does
            // too.
            const int64 a = left.kind == Value::kInt ? left.i : 0;
            const int64 b = right.kind == Value::kInt ? right.i : 0;
            out = Value::integer(expression.kind == Expr::kAdd ? a + b : a - b);
            return true;
        }
        case Expr::kCall:
            return call(expression, out);
        case Expr::kMember: {
            Value object;
            int32 id = 0;
            if (!evaluate(*expression.target, object) || !memberId(object, expression.name, true, id))
                return false;
            FTypedValue typed;
            // A property the object refuses to give becomes an empty value and the script goes on;
            // only an unknown name stops it.
            if (object.o->getProperty(int8(id), &typed) == kResultOk)
                out = Value::take(typed);
            else
                out = Value();
            return true;
        }
        case Expr::kMethod: {
            Value object;
            int32 id = 0;
            if (!evaluate(*expression.target, object) || !memberId(object, expression.name, false, id))
                return false;
            std::vector<Value> values;
            if (!evaluateArguments(expression.arguments, values))
                return false;
            std::vector<FTypedValue> typed(values.size());
            // Lending starts once values is complete, because growing it would move the strings
            // the typed values point to. values is also declared first, so it is destroyed after
            // typed.
            for (size_t n = 0; n < values.size(); ++n)
                values[n].lend(typed[n]);
            FScriptArguments arguments = {int32(typed.size()), typed.empty() ? nullptr : typed.data(), this};
            FTypedValue result;
            // As with properties, a call that does not answer kResultOk yields an empty value and
            // is no script error.
            if (object.o->invoke(uint8(id), &arguments, &result) == kResultOk)
                out = Value::take(result);
            else
                out = Value();
            return true;
        }
        }
        return false;
    }

    // Variables come first, so an assignment hides a host object or a function of the same name
    // from then on.
    bool lookUp(const std::string& name, Value& out)
    {
        auto variable = variables.find(name);
        if (variable != variables.end()) {
            out = variable->second;
            return true;
        }
        auto object = objects.find(name);
        if (object != objects.end()) {
            out = Value::object(object->second);
            return true;
        }
        auto function = functionNames.find(name);
        if (function != functionNames.end()) {
            out = Value::function(function->second);
            return true;
        }
        report(kStandinScriptUnknownName, name, "unknown name");
        return false;
    }

    // Searches classes, then host functions, then script functions. Variables are not consulted:
    // after f = g, the call f() is an unknown name even if g is a function.
    bool call(const Expr& expression, Value& out)
    {
        std::vector<Value> values;
        if (!evaluateArguments(expression.arguments, values))
            return false;
        std::vector<FTypedValue> typed(values.size());
        for (size_t n = 0; n < values.size(); ++n)
            values[n].lend(typed[n]);
        FScriptArguments arguments = {int32(typed.size()), typed.empty() ? nullptr : typed.data(), this};
        auto made = classes.find(expression.name);
        if (made != classes.end()) {
            FScriptInterface* object = made->second->creator ? made->second->creator(&arguments) : nullptr;
            // The value takes its own reference before the creator's is released below; in the
            // other order the object could be destroyed in between.
            out = Value::object(object);
            if (object)
                object->release(); // the creator's reference
            return true;
        }
        auto host = hostFunctions.find(expression.name);
        if (host != hostFunctions.end()) {
            out = Value::integer(host->second(&arguments));
            return true;
        }
        auto function = functionNames.find(expression.name);
        // The body writes its return value straight into out. Without a return, out stays the
        // empty value that the callers of evaluate pass in.
        if (function != functionNames.end())
            return execute(function->second->body, function->second->source, out);
        report(kStandinScriptUnknownName, expression.name, "unknown function or class");
        return false;
    }

    void* owner = nullptr;
    // Held without a reference, so the host must keep the sink alive or set it to null first.
    FScriptErrorSink* sink = nullptr;
    // Each entry holds one reference, released on replacement or in the destructor.
    std::map<std::string, FScriptInterface*> objects;
    std::map<std::string, const FScriptClassDescriptor*> classes;
    std::map<std::string, FScriptFunction> hostFunctions;
    // Shared by all scripts and functions of this context and kept between runs.
    std::map<std::string, Value> variables;
    // Owns the functions and only grows; functionNames and function values point into it without
    // owning.
    std::vector<std::unique_ptr<Function>> functions;
    std::map<std::string, Function*> functionNames;
    std::vector<std::unique_ptr<Script>> scripts;
    // The position of the statement being run, kept by execute and used for runtime errors and for
    // messages from the host.
    std::string runningSource;
    int32 runningLine = 0;
};

//------------------------------------------------------------------------------------------------------------
// The engine and the module
//------------------------------------------------------------------------------------------------------------

class Engine : public FScriptEngineInterface, private StandinCounted
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        // The variant without the engine interface answers the unknown identifier only.
        return standinAnswerInterface<FScriptEngineInterface>(
            this, iid, obj, STANDIN_SCRIPT_VARIANT != 3 ? FScriptEngineInterface::iidWords : nullptr);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }

    tresult CM_COMCALL initialize(FInterface* host) override
    {
        faultIn("initialize");
        if (STANDIN_SCRIPT_VARIANT == 2 || !host)
            return kResultFailed;
        // The allocator among the host's classes, for the texts this engine hands over.
        FHostClassInterface* classes = nullptr;
        // Finding no allocator is not treated as an error: initialize still succeeds and
        // gAllocator is left unchanged.
        if (host->queryInterface(StandinIdentifier(FHostClassInterface::iidWords).b, reinterpret_cast<void**>(&classes)) ==
                kResultOk &&
            classes) {
            void* allocator = nullptr;
            if (classes->createInstance(StandinIdentifier(FHostAllocator::iidWords).b, &allocator) == kResultOk)
                gAllocator = static_cast<FHostAllocator*>(allocator);
            classes->release();
        }
        return kResultOk;
    }
    tresult CM_COMCALL unused1() override { return kNotImplemented; }
    tresult CM_COMCALL createContext(FScriptEngineContext** context, int32) override
    {
        faultIn("createContext");
        if (!context)
            return kInvalidArgument;
        *context = new Context();
        return kResultOk;
    }
};

// Offers a single class, the engine. The host reads its identifier through getClassInfo and passes
// it to createInstance.
class Factory : public FPluginFactoryInterface, private StandinCounted
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        return standinAnswerInterface<FPluginFactoryInterface>(this, iid, obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    tresult CM_COMCALL getFactoryInfo(FFactoryInfo* info) override
    {
        std::memset(info, 0, sizeof *info);
        std::snprintf(info->vendor, sizeof info->vendor, "Standin Works");
        return kResultOk;
    }
    int32 CM_COMCALL countClasses() override { return 1; }
    tresult CM_COMCALL getClassInfo(int32 index, FClassInfo* info) override
    {
        if (index != 0)
            return kInvalidArgument;
        // Zeroed first, so fields not set below read as 0; snprintf then cuts names that are too
        // long and still terminates them.
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, StandinIdentifier(kStandinScriptEngineWords).b, 16);
        info->cardinality = 0x7FFFFFFF;
        std::snprintf(info->category, sizeof info->category, "%s", STANDIN_SCRIPT_CATEGORY);
        std::snprintf(info->name, sizeof info->name, "Standin Script");
        return kResultOk;
    }
    tresult CM_COMCALL createInstance(const char* cid, const char* iid, void** obj) override
    {
        *obj = nullptr;
        if (!StandinIdentifier(kStandinScriptEngineWords).is(cid))
            return kResultFailed;
        Engine* made = new Engine();
        // On success the query adds the caller's reference, and the release below drops the one
        // from creation. If the interface is refused, that release destroys the engine and the
        // error is passed on.
        tresult result = made->queryInterface(iid, obj);
        made->release();
        return result;
    }
};

} // namespace standinscript

// The entry point by which a host gets at the module; extern "C" keeps the name free of C++
// decoration. Each call makes a new factory, which the caller has to release.
extern "C" FPluginFactoryInterface* CM_COMCALL GetPluginFactory() { return new standinscript::Factory(); }
