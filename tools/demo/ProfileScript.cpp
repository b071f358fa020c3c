#include "ProfileScript.h"

#include <windows.h>

#include <cstring>

#include "orvane/OrvaneRun.h"

namespace {
struct Signature {
    const char* name;
    const char* kinds;
};
const Signature kCalls[] = {
    {"AddProfile", "ssiiiiiiissss"}, {"AddPage", "ssiiiiiii"},  {"AddFunction", "ssiiiiiiiii"},
    {"AddProcess", "sss"},           {"SetAssignJoyLimit", "iiiiiii"}, {"UpdateAssignJoyFunc", "iii"},
    {"UpdateAssignJoyPair", "iiii"}, {"InitialProfile", "s"},   {"SetProfile", "s"},
};

struct Constant {
    const char* name;
    uint32_t value;
};
#define C(n) {#n, ORV_##n}
const Constant kConstants[] = {
    C(CLASS_X), C(CLASS_Y), C(CLASS_Z), C(CLASS_RX), C(CLASS_RY), C(CLASS_RZ), C(CLASS_SLIDER0),
    C(CLASS_SLIDER1), C(CLASS_PAIR0), C(CLASS_PAIR1), C(CLASS_HAT0), C(CLASS_HAT1), C(CLASS_HAT2),
    C(CLASS_HAT3), C(SUB_POSITIVE), C(SUB_NEGATIVE), C(SUB_UP), C(SUB_UP_RIGHT), C(SUB_RIGHT),
    C(SUB_DOWN_RIGHT), C(SUB_DOWN), C(SUB_DOWN_LEFT), C(SUB_LEFT), C(SUB_UP_LEFT), C(PAIR_MODE_OFF),
    C(PAIR_MODE_SECTOR), C(PAIR_MODE_DIAGONAL), C(PAIR_MODE_SECTOR_WIDE), C(KIND_KEYS), C(KIND_MOUSE),
    C(MODE_PLAIN), C(MODE_REPEAT), C(MODE_TOGGLE), C(MODE_DELAYED_STOP), C(MODE_LATCH), C(MODE_ON_RELEASE),
    C(MODE_LATCH_TOGGLE), C(MODE_LATCH_ON_RELEASE), C(MODE_TAP), C(MODE_DUTY), C(SPECIAL_NONE),
    C(SPECIAL_PRESS), C(SPECIAL_PAGE), C(SPECIAL_LAUNCH), C(ACTION_HOLD1), C(ACTION_HOLD2),
    C(ACTION_THRESHOLD1), C(ACTION_THRESHOLD2), C(ACTION_MODIFIER1), C(ACTION_MODIFIER2),
    C(ACTION_CYCLE_STEP1), C(ACTION_CYCLE_STEP2), C(ACTION_STEP_SOUND), C(ACTION_SPECIAL_SOUND),
    C(ACTION_USE_POSITION), C(MOUSE_LEFT), C(MOUSE_MIDDLE), C(MOUSE_RIGHT), C(MOUSE_EXTRA1), C(MOUSE_EXTRA2),
    C(MOUSE_CONFINE), C(MOUSE_CENTRE), C(NO_POSITION),
};
#undef C
#define K(n) {#n, n}
const Constant kKeys[] = {
    K(VK_BACK),   K(VK_TAB),    K(VK_RETURN), K(VK_SHIFT),  K(VK_CONTROL), K(VK_MENU),   K(VK_PAUSE),
    K(VK_CAPITAL), K(VK_ESCAPE), K(VK_SPACE), K(VK_PRIOR),  K(VK_NEXT),    K(VK_END),    K(VK_HOME),
    K(VK_LEFT),   K(VK_UP),     K(VK_RIGHT),  K(VK_DOWN),   K(VK_INSERT),  K(VK_DELETE), K(VK_LWIN),
    K(VK_RWIN),   K(VK_APPS),   K(VK_NUMPAD0), K(VK_NUMPAD1), K(VK_NUMPAD2), K(VK_NUMPAD3), K(VK_NUMPAD4),
    K(VK_NUMPAD5), K(VK_NUMPAD6), K(VK_NUMPAD7), K(VK_NUMPAD8), K(VK_NUMPAD9), K(VK_MULTIPLY), K(VK_ADD),
    K(VK_SUBTRACT), K(VK_DECIMAL), K(VK_DIVIDE), K(VK_F1),   K(VK_F2),      K(VK_F3),     K(VK_F4),
    K(VK_F5),     K(VK_F6),     K(VK_F7),     K(VK_F8),     K(VK_F9),      K(VK_F10),    K(VK_F11),
    K(VK_F12),    K(VK_LSHIFT), K(VK_RSHIFT), K(VK_LCONTROL), K(VK_RCONTROL), K(VK_LMENU), K(VK_RMENU),
};
#undef K

struct Macro {
    const char* name;
    size_t maxArgs;
};
const Macro kMacros[] = {
    {"TRIGGER", 2},         {"BUTTON", 1},           {"KEYS", 4},           {"MOUSE_BLOCK", 4},
    {"LINK_WORD", 4},       {"PAIR_WORD", 3},        {"HAT8WAY_WORD", 1},   {"HOLD_WORD", 2},
    {"THRESHOLD_WORD", 2},  {"PAGE_TIMING_WORD", 2}, {"POSITION_WORD", 2},  {"FUNCTION_TIMING_WORD", 1},
    {"ACTION_KIND", 1},     {"ACTION_MODE", 1},      {"ACTION_SPECIAL_STEP", 1}, {"ACTION_SPECIAL", 1},
    {"ACTION_ACCELERATION", 1},
};

// The word macros: one argument at least, missing trailing ones are 0.
uint32_t CallMacro(const std::string& name, const std::vector<uint32_t>& a, std::string& error) {
    const Macro* macro = nullptr;
    for (const Macro& m : kMacros)
        if (name == m.name) macro = &m;
    if (!macro) {
        error = "unknown word macro " + name;
        return 0;
    }
    if (a.empty() || a.size() > macro->maxArgs) {
        error = a.empty() ? name + " needs an argument"
                          : name + " takes at most " + std::to_string(macro->maxArgs) + " arguments";
        return 0;
    }
    auto at = [&](size_t i) { return i < a.size() ? a[i] : 0u; };
    if (name == "TRIGGER") return ORV_TRIGGER(at(0), at(1));
    if (name == "BUTTON") return ORV_BUTTON(at(0));
    if (name == "KEYS") return ORV_KEYS(at(0), at(1), at(2), at(3));
    if (name == "MOUSE_BLOCK") return ORV_MOUSE_BLOCK(at(0), at(1), at(2), at(3));
    if (name == "LINK_WORD") return ORV_LINK_WORD(at(0), at(1), at(2), at(3));
    if (name == "PAIR_WORD") return ORV_PAIR_WORD(at(0), at(1), at(2));
    if (name == "HAT8WAY_WORD") return ORV_HAT8WAY_WORD(at(0));
    if (name == "HOLD_WORD") return ORV_HOLD_WORD(at(0), at(1));
    if (name == "THRESHOLD_WORD") return ORV_THRESHOLD_WORD(at(0), at(1));
    if (name == "PAGE_TIMING_WORD") return ORV_PAGE_TIMING_WORD(at(0), at(1));
    if (name == "POSITION_WORD") return ORV_POSITION_WORD(at(0), at(1));
    if (name == "FUNCTION_TIMING_WORD") return ORV_FUNCTION_TIMING_WORD(at(0));
    if (name == "ACTION_KIND") return ORV_ACTION_KIND(at(0));
    if (name == "ACTION_MODE") return ORV_ACTION_MODE(at(0));
    if (name == "ACTION_SPECIAL_STEP") return ORV_ACTION_SPECIAL_STEP(at(0));
    if (name == "ACTION_SPECIAL") return ORV_ACTION_SPECIAL(at(0));
    return ORV_ACTION_ACCELERATION(at(0));
}

bool IsNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Recursive descent over one integer argument.
class Expression {
public:
    explicit Expression(const std::string& s) : s_(s) {}

    bool Parse(uint32_t& value, std::string& error) {
        if (!Or(value) || (Skip(), pos_ != s_.size())) {
            error = error_.empty() ? "cannot read the value \"" + s_ + "\"" : error_;
            return false;
        }
        return true;
    }

private:
    void Skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    bool Or(uint32_t& value) {
        if (!Term(value)) return false;
        for (Skip(); pos_ < s_.size() && s_[pos_] == '|'; Skip()) {
            ++pos_;
            uint32_t next = 0;
            if (!Term(next)) return false;
            value |= next;
        }
        return true;
    }
    bool Term(uint32_t& value) {
        Skip();
        if (pos_ >= s_.size()) return false;
        char c = s_[pos_];
        if (c == '\'') {
            if (pos_ + 2 >= s_.size() || s_[pos_ + 2] != '\'') return false;
            value = static_cast<unsigned char>(s_[pos_ + 1]);
            pos_ += 3;
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return Number(value);
        size_t start = pos_;
        while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
        std::string name = s_.substr(start, pos_ - start);
        if (name.empty()) return false;
        Skip();
        if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            std::vector<uint32_t> args;
            Skip();
            if (pos_ < s_.size() && s_[pos_] == ')') {
                ++pos_;
            } else {
                for (;;) {
                    uint32_t a = 0;
                    if (!Or(a)) return false;
                    args.push_back(a);
                    Skip();
                    if (pos_ < s_.size() && s_[pos_] == ',') {
                        ++pos_;
                        continue;
                    }
                    if (pos_ < s_.size() && s_[pos_] == ')') {
                        ++pos_;
                        break;
                    }
                    return false;
                }
            }
            value = CallMacro(name, args, error_);
            return error_.empty();
        }
        for (const Constant& k : kConstants)
            if (name == k.name) return value = k.value, true;
        for (const Constant& k : kKeys)
            if (name == k.name) return value = k.value, true;
        error_ = "unknown name " + name;
        return false;
    }
    bool Number(uint32_t& value) {
        bool negative = s_[pos_] == '-';
        if (negative) ++pos_;
        int base = 10;
        if (pos_ + 1 < s_.size() && s_[pos_] == '0' && (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
            base = 16;
            pos_ += 2;
        }
        uint64_t v = 0;
        size_t digits = 0;
        for (; pos_ < s_.size(); ++pos_, ++digits) {
            char c = s_[pos_];
            int d = c >= '0' && c <= '9' ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
            if (d < 0) break;
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
            if (v > 0xFFFFFFFFull) {
                error_ = "number out of range in \"" + s_ + "\"";
                return false;
            }
        }
        if (digits == 0) return false;
        if (negative && v > 0x80000000ull) {
            error_ = "number out of range in \"" + s_ + "\"";
            return false;
        }
        value = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        return true;
    }

    const std::string& s_;
    size_t pos_ = 0;
    std::string error_;
};

std::wstring Widen(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

// Splits a line into the call name and raw argument tokens: quoted texts
// (kept with a leading '"' marker, unescaped) and blank-free expressions
// (blanks allowed inside parentheses).
bool Tokenize(const std::string& line, std::vector<std::string>& tokens, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string token;
        if (c == '"') {
            token = "\"";
            for (++i;; ++i) {
                if (i >= line.size()) return error = "text without its closing quote", false;
                if (line[i] == '"') break;
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
                token += line[i];
            }
            ++i;
        } else {
            int depth = 0;
            for (; i < line.size(); ++i) {
                char d = line[i];
                if (depth == 0 && (d == ' ' || d == '\t' || d == '\r' || d == '#')) break;
                if (d == '(') ++depth;
                if (d == ')') --depth;
                token += d;
            }
            if (depth != 0) return error = "unbalanced parentheses in \"" + token + "\"", false;
        }
        tokens.push_back(token);
    }
    return true;
}

std::wstring Expand(std::wstring text, const std::wstring& folder) {
    const std::wstring key = L"$(folder)";
    for (size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + folder.size()))
        text.replace(at, key.size(), folder);
    return text;
}
}  // namespace

const char* ProfileCallSignature(const std::string& name) {
    for (const Signature& s : kCalls)
        if (name == s.name) return s.kinds;
    return nullptr;
}

bool ParseProfileScript(const std::string& text, const std::wstring& folder, std::vector<ProfileCall>& calls,
                        std::string& error) {
    calls.clear();
    std::vector<ProfileCall> parsed;
    int number = 0;
    // A UTF-8 byte order mark, as some editors write one.
    const size_t first = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (size_t start = first; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        std::vector<std::string> tokens;
        std::string fault;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (!Tokenize(line, tokens, fault)) return fail(fault);
        if (tokens.empty()) continue;
        ProfileCall call;
        call.line = number;
        call.name = tokens[0];
        const char* kinds = ProfileCallSignature(call.name);
        if (!kinds) return fail("unknown call " + call.name);
        if (tokens.size() - 1 != std::strlen(kinds))
            return fail(call.name + " takes " + std::to_string(std::strlen(kinds)) + " arguments, not " +
                        std::to_string(tokens.size() - 1));
        for (size_t k = 0; kinds[k]; ++k) {
            const std::string& t = tokens[k + 1];
            ProfileArg arg;
            arg.isText = kinds[k] == 's';
            if (arg.isText) {
                if (t.empty() || t[0] != '"') return fail("argument " + std::to_string(k + 1) + " must be a text");
                arg.text = Expand(Widen(t.substr(1)), folder);
            } else {
                if (!t.empty() && t[0] == '"')
                    return fail("argument " + std::to_string(k + 1) + " must be an integer");
                uint32_t v = 0;
                if (!Expression(t).Parse(v, fault)) return fail(fault);
                arg.value = static_cast<int32_t>(v);
            }
            call.args.push_back(arg);
        }
        parsed.push_back(call);
        if (end == text.size()) break;
    }
    calls.swap(parsed);
    return true;
}
