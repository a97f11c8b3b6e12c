#include "Application/Model/ScriptLibraries.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include <lua.hpp>

#include "Application/Model/ScriptState.h"

// The pattern matcher below follows the one in Lua 5.4's string library, which carries this notice:
//   Copyright (C) 1994-2022 Lua.org, PUC-Rio.
//   Permission is hereby granted, free of charge, to any person obtaining a copy of this software
//   and associated documentation files (the "Software"), to deal in the Software without
//   restriction, including without limitation the rights to use, copy, modify, merge, publish,
//   distribute, sublicense, and/or sell copies of the Software, and to permit persons to whom the
//   Software is furnished to do so, subject to the following conditions: The above copyright
//   notice and this permission notice shall be included in all copies or substantial portions of
//   the Software. THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
//   IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A
//   PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE
//   LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR
//   OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER
//   DEALINGS IN THE SOFTWARE.
// It is kept here, with a step count, because a call into the library cannot be interrupted by
// the time-limit hook; every other string function is still the library's own.
//
// How the matcher works: it is the library's own backtracking matcher (a pattern item is tried
// at a position; a repetition takes as many or as few characters as it can and gives them back
// one by one while the rest of the pattern fails), with a step count added. Lua errors leave the
// functions below by a long jump: nothing here has a destructor, and every error is raised
// before anything is allocated on the C++ side.

namespace
{
const int c_MaxCaptures = 32;        // the library's LUA_MAXCAPTURES
const int c_MaxCalls = 200;          // the library's MAXCCALLS: the matcher's recursion depth
const ptrdiff_t c_Unfinished = -1;   // a capture still open
const ptrdiff_t c_Position = -2;     // a position capture "()"
const char c_Escape = '%';
const char* const c_Specials = "^$*+?.([%-";

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

struct MatchState
{
    const char* srcInit;   // the whole subject
    const char* srcEnd;
    const char* patternEnd;
    lua_State* L;
    int matchDepth;
    int level;             // captures made so far
    long long steps;       // work done by this call
    struct
    {
        const char* init;
        ptrdiff_t len;
    } capture[c_MaxCaptures];
};

const char* Match(MatchState* ms, const char* s, const char* p);

void Step(MatchState* ms, long long steps = 1)
{
    ms->steps += steps;
    if (ms->steps > CScriptLibraries::c_StepLimit)
        luaL_error(ms->L, "the pattern needs more than %I steps on this text and is stopped",
                   static_cast<lua_Integer>(CScriptLibraries::c_StepLimit));
}

int CheckCapture(MatchState* ms, int l)
{
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == c_Unfinished)
        return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
    return l;
}

int CaptureToClose(MatchState* ms)
{
    for (int level = ms->level - 1; level >= 0; --level)
        if (ms->capture[level].len == c_Unfinished)
            return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

const char* ClassEnd(MatchState* ms, const char* p)
{
    switch (*p++)
    {
        case c_Escape:
            if (p == ms->patternEnd)
                luaL_error(ms->L, "malformed pattern (ends with '%%')");
            return p + 1;
        case '[':
            if (*p == '^')
                p++;
            do
            {
                // look for a ']', skipping escapes such as "%]"
                if (p == ms->patternEnd)
                    luaL_error(ms->L, "malformed pattern (missing ']')");
                if (*(p++) == c_Escape && p < ms->patternEnd)
                    p++;
            } while (*p != ']');
            return p + 1;
        default: return p;
    }
}

bool MatchClass(int c, int cl)
{
    bool result = false;
    switch (std::tolower(cl))
    {
        case 'a': result = std::isalpha(c); break;
        case 'c': result = std::iscntrl(c); break;
        case 'd': result = std::isdigit(c); break;
        case 'g': result = std::isgraph(c); break;
        case 'l': result = std::islower(c); break;
        case 'p': result = std::ispunct(c); break;
        case 's': result = std::isspace(c); break;
        case 'u': result = std::isupper(c); break;
        case 'w': result = std::isalnum(c); break;
        case 'x': result = std::isxdigit(c); break;
        default: return cl == c;
    }
    return std::isupper(cl) ? !result : result;
}

bool MatchBracketClass(int c, const char* p, const char* ec)
{
    bool sig = true;
    if (*(p + 1) == '^')
    {
        sig = false;
        p++;
    }
    while (++p < ec)
    {
        if (*p == c_Escape)
        {
            p++;
            if (MatchClass(c, Byte(*p)))
                return sig;
        }
        else if (*(p + 1) == '-' && p + 2 < ec)
        {
            p += 2;
            if (Byte(*(p - 2)) <= c && c <= Byte(*p))
                return sig;
        }
        else if (Byte(*p) == c)
            return sig;
    }
    return !sig;
}

bool SingleMatch(MatchState* ms, const char* s, const char* p, const char* ep)
{
    if (s >= ms->srcEnd)
        return false;
    const int c = Byte(*s);
    switch (*p)
    {
        case '.': return true;
        case c_Escape: return MatchClass(c, Byte(*(p + 1)));
        case '[': return MatchBracketClass(c, p, ep - 1);
        default: return Byte(*p) == c;
    }
}

const char* MatchBalance(MatchState* ms, const char* s, const char* p)
{
    if (p >= ms->patternEnd - 1)
        luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
    if (s >= ms->srcEnd || *s != *p)
        return nullptr;
    const char* start = s;
    const int b = *p;
    const int e = *(p + 1);
    int open = 1;
    while (++s < ms->srcEnd)
    {
        if (*s == e)
        {
            if (--open == 0)
            {
                Step(ms, s - start);
                return s + 1;
            }
        }
        else if (*s == b)
            open++;
    }
    Step(ms, s - start);
    return nullptr;
}

const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (SingleMatch(ms, s + i, p, ep))
        i++;
    Step(ms, i);
    // tries with the most repetitions first, giving one back at each failure
    while (i >= 0)
    {
        const char* result = Match(ms, s + i, ep + 1);
        if (result)
            return result;
        i--;
    }
    return nullptr;
}

const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    for (;;)
    {
        const char* result = Match(ms, s, ep + 1);
        if (result)
            return result;
        if (!SingleMatch(ms, s, p, ep))
            return nullptr;
        s++;   // one more repetition
    }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what)
{
    const int level = ms->level;
    if (level >= c_MaxCaptures)
        luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* result = Match(ms, s, p);
    if (!result)
        ms->level--;   // undoes the capture
    return result;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p)
{
    const int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* result = Match(ms, s, p);
    if (!result)
        ms->capture[l].len = c_Unfinished;
    return result;
}

const char* MatchCapture(MatchState* ms, const char* s, int l)
{
    l = CheckCapture(ms, l);
    const size_t len = static_cast<size_t>(ms->capture[l].len);
    Step(ms, static_cast<long long>(len));
    if (static_cast<size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

const char* Match(MatchState* ms, const char* s, const char* p)
{
    if (ms->matchDepth-- == 0)
        luaL_error(ms->L, "pattern too complex");
    for (;;)
    {
        Step(ms);
        if (p == ms->patternEnd)
            break;
        bool again = false;   // the loop goes on with the next item at s (the library's "goto init")
        switch (*p)
        {
            case '(':
                if (*(p + 1) == ')')
                    s = StartCapture(ms, s, p + 2, c_Position);
                else
                    s = StartCapture(ms, s, p + 1, c_Unfinished);
                break;
            case ')': s = EndCapture(ms, s, p + 1); break;
            case '$':
                if (p + 1 == ms->patternEnd)
                {
                    s = s == ms->srcEnd ? s : nullptr;
                    break;
                }
                goto plain;
            case c_Escape:
                switch (*(p + 1))
                {
                    case 'b':
                        s = MatchBalance(ms, s, p + 2);
                        if (s)
                        {
                            p += 4;
                            again = true;
                        }
                        break;
                    case 'f':
                    {
                        p += 2;
                        if (*p != '[')
                            luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                        const char* ep = ClassEnd(ms, p);
                        const char previous = s == ms->srcInit ? '\0' : *(s - 1);
                        // the subject's bytes end with a zero byte, as every Lua string does
                        if (!MatchBracketClass(Byte(previous), p, ep - 1) && MatchBracketClass(Byte(*s), p, ep - 1))
                        {
                            p = ep;
                            again = true;
                        }
                        else
                            s = nullptr;
                        break;
                    }
                    case '0': case '1': case '2': case '3': case '4':
                    case '5': case '6': case '7': case '8': case '9':
                        s = MatchCapture(ms, s, Byte(*(p + 1)));
                        if (s)
                        {
                            p += 2;
                            again = true;
                        }
                        break;
                    default: goto plain;
                }
                break;
            default:
            plain:
            {
                const char* ep = ClassEnd(ms, p);
                if (!SingleMatch(ms, s, p, ep))
                {
                    if (*ep == '*' || *ep == '?' || *ep == '-')
                    {
                        // accepts no repetition
                        p = ep + 1;
                        again = true;
                    }
                    else
                        s = nullptr;
                }
                else
                {
                    switch (*ep)
                    {
                        case '?':
                        {
                            const char* result = Match(ms, s + 1, ep + 1);
                            if (result)
                                s = result;
                            else
                            {
                                p = ep + 1;
                                again = true;
                            }
                            break;
                        }
                        case '+': s = MaxExpand(ms, s + 1, p, ep); break;
                        case '*': s = MaxExpand(ms, s, p, ep); break;
                        case '-': s = MinExpand(ms, s, p, ep); break;
                        default:
                            s++;
                            p = ep;
                            again = true;
                    }
                }
                break;
            }
        }
        if (!again)
            break;
    }
    ms->matchDepth++;
    return s;
}

// The capture's bytes and length, or c_Position with its position pushed.
ptrdiff_t GetOneCapture(MatchState* ms, int i, const char* s, const char* e, const char** capture)
{
    if (i >= ms->level)
    {
        if (i != 0)
            luaL_error(ms->L, "invalid capture index %%%d", i + 1);
        *capture = s;   // no captures: the whole match
        return e - s;
    }
    const ptrdiff_t length = ms->capture[i].len;
    *capture = ms->capture[i].init;
    if (length == c_Unfinished)
        luaL_error(ms->L, "unfinished capture");
    else if (length == c_Position)
        lua_pushinteger(ms->L, (ms->capture[i].init - ms->srcInit) + 1);
    return length;
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e)
{
    const char* capture = nullptr;
    const ptrdiff_t length = GetOneCapture(ms, i, s, e, &capture);
    if (length != c_Position)
        lua_pushlstring(ms->L, capture, static_cast<size_t>(length));
}

// Pushes the captures (the whole match when there are none and s is given); their count.
int PushCaptures(MatchState* ms, const char* s, const char* e)
{
    const int levels = ms->level == 0 && s ? 1 : ms->level;
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++)
        PushOneCapture(ms, i, s, e);
    return levels;
}

bool NoSpecials(const char* p, size_t length)
{
    size_t upto = 0;
    do
    {
        if (std::strpbrk(p + upto, c_Specials))
            return false;
        upto += std::strlen(p + upto) + 1;   // a zero byte inside the pattern
    } while (upto <= length);
    return true;
}

void PrepareState(MatchState* ms, lua_State* L, const char* s, size_t ls, const char* p, size_t lp)
{
    ms->L = L;
    ms->matchDepth = c_MaxCalls;
    ms->srcInit = s;
    ms->srcEnd = s + ls;
    ms->patternEnd = p + lp;
    ms->level = 0;
    ms->steps = 0;
}

void Reprepare(MatchState* ms)
{
    ms->level = 0;
}

// A plain search, counting the bytes it compares.
const char* FindPlain(MatchState* ms, const char* s1, size_t l1, const char* s2, size_t l2)
{
    if (l2 == 0)
        return s1;
    if (l2 > l1)
        return nullptr;
    l2--;
    l1 = l1 - l2;
    const char* init = nullptr;
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr)
    {
        init++;
        Step(ms, static_cast<long long>(l2) + 1);
        if (std::memcmp(init, s2 + 1, l2) == 0)
            return init - 1;
        l1 -= init - s1;
        s1 = init;
    }
    return nullptr;
}

// The library's translation of a relative initial position.
size_t RelativePosition(lua_Integer pos, size_t length)
{
    if (pos > 0)
        return static_cast<size_t>(pos);
    if (pos == 0)
        return 1;
    if (pos < -static_cast<lua_Integer>(length))
        return 1;
    return length + static_cast<size_t>(pos) + 1;
}

int FindAux(lua_State* L, bool find)
{
    size_t ls = 0;
    size_t lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const size_t init = RelativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
    if (init > ls)
    {
        luaL_pushfail(L);
        return 1;
    }
    MatchState ms;
    if (find && (lua_toboolean(L, 4) || NoSpecials(p, lp)))
    {
        PrepareState(&ms, L, s, ls, p, lp);
        const char* found = FindPlain(&ms, s + init, ls - init, p, lp);
        if (found)
        {
            lua_pushinteger(L, (found - s) + 1);
            lua_pushinteger(L, static_cast<lua_Integer>((found - s) + lp));
            return 2;
        }
    }
    else
    {
        const char* s1 = s + init;
        const bool anchor = *p == '^';
        if (anchor)
        {
            p++;
            lp--;
        }
        PrepareState(&ms, L, s, ls, p, lp);
        do
        {
            Reprepare(&ms);
            const char* result = Match(&ms, s1, p);
            if (result)
            {
                if (find)
                {
                    lua_pushinteger(L, (s1 - s) + 1);
                    lua_pushinteger(L, result - s);
                    return PushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(&ms, s1, result);
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    luaL_pushfail(L);
    return 1;
}

int Find(lua_State* L)
{
    return FindAux(L, true);
}

int MatchFunction(lua_State* L)
{
    return FindAux(L, false);
}

struct GMatchState
{
    const char* src;         // where the next search starts
    const char* p;           // the pattern
    const char* lastMatch;   // the end of the last match
    MatchState ms;
};

int GMatchStep(lua_State* L)
{
    GMatchState* gm = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    gm->ms.L = L;
    gm->ms.steps = 0;   // each iteration is one call
    for (const char* src = gm->src; src <= gm->ms.srcEnd; src++)
    {
        Reprepare(&gm->ms);
        const char* e = Match(&gm->ms, src, gm->p);
        if (e && e != gm->lastMatch)
        {
            gm->src = gm->lastMatch = e;
            return PushCaptures(&gm->ms, src, e);
        }
    }
    return 0;
}

int GMatch(lua_State* L)
{
    size_t ls = 0;
    size_t lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    size_t init = RelativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
    lua_settop(L, 2);   // the subject and the pattern stay as upvalues, so their bytes live on
    GMatchState* gm = static_cast<GMatchState*>(lua_newuserdatauv(L, sizeof(GMatchState), 0));
    if (init > ls)
        init = ls + 1;   // starts after the end: no match
    PrepareState(&gm->ms, L, s, ls, p, lp);
    gm->src = s + init;
    gm->p = p;
    gm->lastMatch = nullptr;
    lua_pushcclosure(L, GMatchStep, 3);
    return 1;
}

void AddString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    lua_State* L = ms->L;
    size_t l = 0;
    const char* text = lua_tolstring(L, 3, &l);
    const char* p = nullptr;
    while ((p = static_cast<const char*>(std::memchr(text, c_Escape, l))) != nullptr)
    {
        luaL_addlstring(b, text, static_cast<size_t>(p - text));
        p++;   // the character after the escape
        if (*p == c_Escape)
            luaL_addchar(b, *p);
        else if (*p == '0')
            luaL_addlstring(b, s, static_cast<size_t>(e - s));
        else if (std::isdigit(Byte(*p)))
        {
            const char* capture = nullptr;
            const ptrdiff_t length = GetOneCapture(ms, *p - '1', s, e, &capture);
            if (length == c_Position)
                luaL_addvalue(b);   // the position pushed
            else
                luaL_addlstring(b, capture, static_cast<size_t>(length));
        }
        else
            luaL_error(L, "invalid use of '%c' in replacement string", c_Escape);
        l -= static_cast<size_t>(p + 1 - text);
        text = p + 1;
    }
    luaL_addlstring(b, text, l);
}

// Adds the replacement of one match; whether it changed the text.
bool AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int type)
{
    lua_State* L = ms->L;
    switch (type)
    {
        case LUA_TFUNCTION:
        {
            lua_pushvalue(L, 3);
            const int n = PushCaptures(ms, s, e);
            lua_call(L, n, 1);
            break;
        }
        case LUA_TTABLE:
            PushOneCapture(ms, 0, s, e);
            lua_gettable(L, 3);
            break;
        default: AddString(ms, b, s, e); return true;
    }
    if (!lua_toboolean(L, -1))
    {
        // nil or false: the match stays as it was
        lua_pop(L, 1);
        luaL_addlstring(b, s, static_cast<size_t>(e - s));
        return false;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(b);
    return true;
}

int GSub(lua_State* L)
{
    size_t srcl = 0;
    size_t lp = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checklstring(L, 2, &lp);
    const char* lastMatch = nullptr;
    const int type = lua_type(L, 3);
    const lua_Integer maxReplacements = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
    const bool anchor = *p == '^';
    lua_Integer n = 0;
    bool changed = false;
    luaL_argexpected(L, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
                     "string/function/table");
    MatchState ms;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    if (anchor)
    {
        p++;
        lp--;
    }
    PrepareState(&ms, L, src, srcl, p, lp);
    while (n < maxReplacements)
    {
        Reprepare(&ms);
        const char* e = Match(&ms, src, p);
        if (e && e != lastMatch)
        {
            n++;
            changed = AddValue(&ms, &b, src, e, type) || changed;
            src = lastMatch = e;
        }
        else if (src < ms.srcEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    if (!changed)
        lua_pushvalue(L, 1);   // the subject itself
    else
    {
        luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
        luaL_pushresult(&b);
    }
    lua_pushinteger(L, n);
    return 2;
}

// string.rep with the result's size checked first; the original is the first upvalue.
int Rep(lua_State* L)
{
    size_t l = 0;
    size_t lsep = 0;
    luaL_checklstring(L, 1, &l);
    const lua_Integer n = luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &lsep);
    if (n > 0)
    {
        if (l + lsep == 0)
        {
            lua_pushliteral(L, "");
            return 1;
        }
        const size_t limit = CScriptState::c_MemoryLimit;
        if (l + lsep < l || l + lsep > limit / static_cast<lua_Unsigned>(n))
            return luaL_error(L, "resulting string too large");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Raises an error when first..last spans more than the range limit.
void CheckRange(lua_State* L, lua_Integer first, lua_Integer last, const char* what)
{
    if (first <= last && static_cast<lua_Unsigned>(last) - static_cast<lua_Unsigned>(first) >=
                             static_cast<lua_Unsigned>(CScriptLibraries::c_RangeLimit))
        luaL_error(L, "too many elements to %s (more than %I)", what,
                   static_cast<lua_Integer>(CScriptLibraries::c_RangeLimit));
}

// table.concat with its range checked first; the original is the first upvalue. The end of the
// range is handed on as a number, so a __len metamethod runs once.
int Concat(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TTABLE)
        luaL_checktype(L, 1, LUA_TTABLE);   // the library's own message
    const lua_Integer first = luaL_optinteger(L, 3, 1);
    if (lua_isnoneornil(L, 4))
    {
        const lua_Integer last = luaL_len(L, 1);
        lua_settop(L, 3);
        lua_pushinteger(L, last);
    }
    CheckRange(L, first, luaL_checkinteger(L, 4), "concatenate");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// table.move with its range checked first; the original is the first upvalue.
int Move(lua_State* L)
{
    CheckRange(L, luaL_checkinteger(L, 2), luaL_checkinteger(L, 3), "move");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Replaces field `name` of the table at the top by the function, or by a closure of it over
// the old value.
void SetField(lua_State* L, const char* name, lua_CFunction function, bool keepOriginal)
{
    if (keepOriginal)
    {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, function, 1);
    }
    else
        lua_pushcfunction(L, function);
    lua_setfield(L, -2, name);
}
}   // namespace

void CScriptLibraries::Replace(lua_State* L)
{
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getfield(L, -1, LUA_STRLIBNAME);
    SetField(L, "find", Find, false);
    SetField(L, "match", MatchFunction, false);
    SetField(L, "gmatch", GMatch, false);
    SetField(L, "gsub", GSub, false);
    SetField(L, "rep", Rep, true);
    lua_pop(L, 1);
    lua_getfield(L, -1, LUA_TABLIBNAME);
    SetField(L, "concat", Concat, true);
    SetField(L, "move", Move, true);
    lua_pop(L, 2);
}
