/*
 * Turns a resource script and the headers it pulls in into one flat token list closed by an End
 * token. Read starts ReadFile on the script; ReadFile goes line by line, sending lines that begin
 * with # to Directive and the others through Tokenize and Emit. Directive keeps the defined names
 * and the stack of open conditions, and calls ReadFile again for an include, so both run on across
 * files in reading order. Emit looks names up at the moment a token is handed out, so a #define
 * affects just the lines after it.
 */
#include "tools/rc/script_lexer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace pdrc {

namespace {

// The script itself is read at depth 0, so a chain of 16 files below it is accepted and the next
// #include throws. This also stops a header that includes itself without a guard.
constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxExpansionDepth = 32;

std::string Trim(const std::string& s)
{
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Decides whether an included file counts as a header, in which case ReadFile carries out its
// directives but emits none of its tokens. The extension is lowered first, so RESOURCE.H counts
// too.
bool HasHeaderExtension(const std::filesystem::path& p)
{
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".h" || ext == ".hpp";
}

// The bytes of a string literal body starting after its opening quote; pos
// is left after the closing quote. "" stands for one quote, as in scripts.
std::string ReadStringLiteral(const std::string& text, std::size_t& pos, const Location& where)
{
    std::string out;
    while (true) {
        if (pos >= text.size())
            throw ScriptError(where, "string not closed on its line");
        char c = text[pos++];
        if (c == '"') {
            if (pos < text.size() && text[pos] == '"') {
                out += '"';
                ++pos;
                continue;
            }
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= text.size())
            throw ScriptError(where, "string not closed on its line");
        char e = text[pos++];
        switch (e) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\b'; break;  // right-aligns the rest of a menu text
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
            // Takes up to three octal digits, the first being e: \101 goes 1, 8, 65, the letter A.
            // Three digits can reach 511, so \400 (256) is refused because it does not fit a byte.
            int v = e - '0';
            for (int i = 0; i < 2 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7'; ++i)
                v = v * 8 + (text[pos++] - '0');
            if (v > 255)
                throw ScriptError(where, "octal escape out of range");
            out += static_cast<char>(v);
            break;
        }
        case 'x': {
            int v = 0, digits = 0;
            while (digits < 2 && pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos]))) {
                v = v * 16 + std::stoi(std::string(1, text[pos++]), nullptr, 16);
                ++digits;
            }
            if (digits == 0)
                throw ScriptError(where, "\\x without hex digits");
            out += static_cast<char>(v);
            break;
        }
        default:
            throw ScriptError(where, std::string("unknown escape \\") + e);
        }
    }
}

} // namespace

ScriptLexer::ScriptLexer(std::vector<std::filesystem::path> dirs, std::map<std::string, std::int64_t> names)
    : includeDirs(std::move(dirs)), builtins(std::move(names))
{
}

void ScriptLexer::Read(const std::filesystem::path& script)
{
    ReadFile(script, false, 0);
    if (!conditions.empty())
        throw ScriptError({script.string(), 0}, "#if without #endif");
    Token end;
    end.kind = TokenKind::End;
    end.where = tokens.empty() ? Location{script.string(), 1} : tokens.back().where;
    tokens.push_back(end);
}

// Looks at the innermost condition alone, since outerActive holds the result for those around it,
// saved when it was opened. A true #if inside a skipped #ifdef has outerActive false and stays
// skipped.
bool ScriptLexer::Active() const
{
    return conditions.empty() || (conditions.back().outerActive && conditions.back().taken);
}

void ScriptLexer::ReadFile(const std::filesystem::path& file, bool headerOnly, int depth)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ScriptError({file.string(), 0}, "cannot open file");
    filesRead.insert(std::filesystem::absolute(file));
    std::string line;
    Location where{file.string(), 0};
    bool inComment = false;
    std::string pending;  // a line continued with a backslash
    while (std::getline(in, line)) {
        ++where.line;
        // Must run before the backslash test: the file is opened in binary mode, so a CRLF line
        // still ends in CR, which would hide a continuation backslash.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            pending += line;
            continue;
        }
        // A joined line is reported under the number of its last piece, because where.line has
        // advanced with each one.
        line = pending + line;
        pending.clear();
        std::string trimmed = Trim(line);
        if (!inComment && !trimmed.empty() && trimmed[0] == '#') {
            Directive(trimmed, where, file, depth);
            continue;
        }
        // Tokenize even skipped and header lines so that comments stay paired.
        std::vector<Token> lineTokens = Tokenize(line, where, inComment);
        // The directives of a header have already run above; dropping the rest here lets a header
        // supply names without its other text reaching the parser.
        if (headerOnly || !Active())
            continue;
        for (const Token& t : lineTokens)
            Emit(t, 0);
    }
}

void ScriptLexer::Directive(const std::string& line, const Location& where, const std::filesystem::path& file, int depth)
{
    std::size_t pos = 1;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    std::size_t start = pos;
    while (pos < line.size() && IsIdentChar(line[pos]))
        ++pos;
    std::string word = line.substr(start, pos - start);
    std::string rest = Trim(line.substr(pos));
    // A comment after a directive ends it.
    if (auto c = rest.find("//"); c != std::string::npos)
        rest = Trim(rest.substr(0, c));
    if (auto c = rest.find("/*"); c != std::string::npos)
        rest = Trim(rest.substr(0, c));

    auto firstWord = [&](const std::string& s) {
        std::size_t e = 0;
        while (e < s.size() && IsIdentChar(s[e]))
            ++e;
        return s.substr(0, e);
    };

    if (word == "ifdef" || word == "ifndef") {
        std::string name = firstWord(rest);
        if (name.empty())
            throw ScriptError(where, "#" + word + " without a name");
        bool defined = macros.count(name) != 0;
        // Active() is evaluated before the push and so describes the lines around this condition.
        // Only #define names count as defined; the built-in ones are not looked at.
        conditions.push_back({Active(), word == "ifdef" ? defined : !defined, false});
        return;
    }
    if (word == "if") {
        bool value;
        if (rest.rfind("defined", 0) == 0) {
            std::string inner = rest.substr(7);
            inner.erase(std::remove_if(inner.begin(), inner.end(), [](char c) { return c == '(' || c == ')' || c == ' '; }), inner.end());
            value = macros.count(inner) != 0;
        } else {
            bool dummy = false;
            // The operand is tokenized but not passed to Emit, so a name is looked up just once,
            // below: it works when its definition is exactly one number token. A value of -1 is
            // two tokens and is refused.
            std::vector<Token> ts = Tokenize(rest, where, dummy);
            if (ts.size() == 1 && ts[0].kind == TokenKind::Number)
                value = ts[0].number != 0;
            else if (ts.size() == 1 && ts[0].kind == TokenKind::Ident && macros.count(ts[0].text)
                     && macros[ts[0].text].size() == 1 && macros[ts[0].text][0].kind == TokenKind::Number)
                value = macros[ts[0].text][0].number != 0;
            else
                throw ScriptError(where, "#if supports a number or defined(NAME) only");
        }
        conditions.push_back({Active(), value, false});
        return;
    }
    if (word == "else") {
        if (conditions.empty() || conditions.back().sawElse)
            throw ScriptError(where, "#else without #if");
        // Flipping taken is enough: outerActive is untouched, so inside skipped text neither
        // branch becomes active. sawElse makes a second #else for the same condition fail.
        conditions.back().taken = !conditions.back().taken;
        conditions.back().sawElse = true;
        return;
    }
    if (word == "endif") {
        if (conditions.empty())
            throw ScriptError(where, "#endif without #if");
        conditions.pop_back();
        return;
    }
    // Conditionals are handled above this point so that nested #if and #endif are paired inside
    // skipped text as well. What follows has effects, so a skipped #define or #include must stop
    // here.
    if (!Active())
        return;
    if (word == "define") {
        std::string name = firstWord(rest);
        if (name.empty() || !IsIdentStart(name[0]))
            throw ScriptError(where, "#define without a name");
        std::string value = rest.substr(name.size());
        // The bracket counts only when it touches the name: #define X(a) is dropped, while the
        // value of #define X (1) begins with a blank and is stored.
        if (!value.empty() && value[0] == '(')
            return;  // function-like macros mean nothing to resources
        bool inComment = false;
        // The value is stored unexpanded, and Emit resolves the names in it at each use. A name
        // without a value gets an empty list, which satisfies #ifdef and emits nothing.
        macros[name] = Tokenize(value, where, inComment);
        return;
    }
    if (word == "undef") {
        macros.erase(firstWord(rest));
        return;
    }
    if (word == "include") {
        if (rest.size() < 3 || !((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>')))
            throw ScriptError(where, "#include needs \"file\" or <file>");
        std::filesystem::path name = rest.substr(1, rest.size() - 2);
        std::string lower = name.string();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "windows.h")
            return;  // its names are built in
        if (depth >= kMaxIncludeDepth)
            throw ScriptError(where, "#include nested too deeply");
        // The including file's directory is tried first, then includeDirs in their given order,
        // and the first regular file found wins. Quoted and angle-bracket names are searched
        // alike.
        std::vector<std::filesystem::path> dirs{file.parent_path()};
        dirs.insert(dirs.end(), includeDirs.begin(), includeDirs.end());
        for (const auto& dir : dirs) {
            std::filesystem::path candidate = dir / name;
            if (std::filesystem::is_regular_file(candidate)) {
                ReadFile(candidate, HasHeaderExtension(candidate), depth + 1);
                return;
            }
        }
        throw ScriptError(where, "cannot find include file " + name.string());
    }
    if (word == "pragma")
        return;
    throw ScriptError(where, "unknown directive #" + word);
}

// inComment is both input and output: it carries an open block comment from one line to the next,
// so ReadFile must pass the same flag for all lines of a file.
std::vector<Token> ScriptLexer::Tokenize(const std::string& text, const Location& where, bool& inComment) const
{
    std::vector<Token> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (inComment) {
            auto e = text.find("*/", pos);
            if (e == std::string::npos)
                return out;
            pos = e + 2;
            inComment = false;
            continue;
        }
        char c = text[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
            ++pos;
            continue;
        }
        if (text.compare(pos, 2, "//") == 0)
            break;
        if (text.compare(pos, 2, "/*") == 0) {
            inComment = true;
            pos += 2;
            continue;
        }
        Token t;
        t.where = where;
        if (c == '"') {
            ++pos;
            t.kind = TokenKind::String;
            t.text = ReadStringLiteral(text, pos, where);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t start = pos;
            int base = 10;
            if (c == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
                base = 16;
                pos += 2;
                start = pos;
            }
            // Hex digits are collected for decimal numbers too, so 12ab is taken as one piece;
            // stoll then uses only 12 and the length check rejects it instead of splitting it into
            // two tokens.
            while (pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos])))
                ++pos;
            std::string digits = text.substr(start, pos - start);
            while (pos < text.size() && (text[pos] == 'L' || text[pos] == 'l' || text[pos] == 'U' || text[pos] == 'u'))
                ++pos;
            // The empty case is a bare 0x. Ten digits at most keep stoll within 64 bits in either
            // base.
            if (digits.empty() || digits.size() > 10)
                throw ScriptError(where, "bad number");
            std::size_t used = 0;
            t.number = std::stoll(digits, &used, base);
            if (used != digits.size())
                throw ScriptError(where, "bad number " + digits);
            t.kind = TokenKind::Number;
        } else if (IsIdentStart(c)) {
            std::size_t start = pos;
            while (pos < text.size() && IsIdentChar(text[pos]))
                ++pos;
            t.kind = TokenKind::Ident;
            t.text = text.substr(start, pos - start);
        } else if (std::string_view("{},|+-()~&").find(c) != std::string_view::npos) {
            t.kind = TokenKind::Punct;
            t.text = std::string(1, c);
            ++pos;
        } else {
            throw ScriptError(where, std::string("unexpected character '") + c + "'");
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Appends a token after replacing names, first from #define and then from the built-in ones, so a
// script can override a built-in. A name found in neither stays an Ident for the parser to judge.
void ScriptLexer::Emit(const Token& token, int depth)
{
    if (token.kind == TokenKind::Ident) {
        if (auto m = macros.find(token.text); m != macros.end()) {
            // With #define A B and #define B A the recursion would not end by itself; the depth
            // limit turns it into an error.
            if (depth >= kMaxExpansionDepth)
                throw ScriptError(token.where, "#define of " + token.text + " refers to itself");
            for (Token t : m->second) {
                // Tokens from a definition take the place of their use, so later errors point
                // there and not at the #define.
                t.where = token.where;
                Emit(t, depth + 1);
            }
            return;
        }
        if (auto b = builtins.find(token.text); b != builtins.end()) {
            Token n = token;
            n.kind = TokenKind::Number;
            n.number = b->second;
            tokens.push_back(n);
            return;
        }
    }
    tokens.push_back(token);
}

} // namespace pdrc
