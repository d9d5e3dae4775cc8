// Reads a resource script with its #include'd headers, carries out the
// preprocessor lines (#define, #undef, #include, #ifdef, #ifndef, #if, #else,
// #endif) and hands out the tokens of the script with their file and line,
// defined names already replaced by their values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pdrc {

struct Location {
    std::string file;
    int line = 0;
};

// Every fault of a script is reported as "file:line: error: text".
class ScriptError : public std::runtime_error {
public:
    ScriptError(const Location& where, const std::string& what)
        : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": error: " + what) {}
};

enum class TokenKind { Ident, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;       // identifier, punctuation or the string's bytes
    std::int64_t number = 0;
    Location where;
};

class ScriptLexer {
public:
    // includeDirs are searched after the including file's own directory.
    ScriptLexer(std::vector<std::filesystem::path> includeDirs, std::map<std::string, std::int64_t> builtins);

    // Reads the whole script; throws ScriptError on the first fault.
    void Read(const std::filesystem::path& script);

    const std::vector<Token>& Tokens() const { return tokens; }
    // Every file read (the script, its headers), for build dependencies.
    const std::set<std::filesystem::path>& FilesRead() const { return filesRead; }

private:
    void ReadFile(const std::filesystem::path& file, bool headerOnly, int depth);
    void Directive(const std::string& line, const Location& where, const std::filesystem::path& file, int depth);
    std::vector<Token> Tokenize(const std::string& text, const Location& where, bool& inComment) const;
    void Emit(const Token& token, int depth);
    bool Active() const;

    std::vector<std::filesystem::path> includeDirs;
    std::map<std::string, std::int64_t> builtins;
    std::map<std::string, std::vector<Token>> macros;
    struct Condition {
        bool outerActive = true;  // the lines around the #if are read
        bool taken = false;       // the branch now open is read
        bool sawElse = false;
    };
    std::vector<Condition> conditions;
    std::vector<Token> tokens;
    std::set<std::filesystem::path> filesRead;
};

} // namespace pdrc
