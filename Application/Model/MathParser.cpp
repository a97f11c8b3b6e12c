#include "Application/Model/MathParser.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "Application/Core/Log.h"

// How an expression is evaluated: the scanner reads numbers and operators from left to right.
// Numbers go straight onto the number stack. An operator first evaluates what the operator
// stack holds that binds at least as tightly (ShuntOperation), then waits on that stack itself;
// ")" evaluates back to its "(". What is left is evaluated at the end, and exactly one number
// must remain. A "-" where an operand is expected is the unary minus "_".

namespace
{
// Beyond this many multiplications the power is taken from the math library, which gives the
// same value without a loop that a skin could make run for ever.
const double c_MaxMultiplications = 1024;

const char c_OperatorSymbols[] = "_^*/%+-()";

bool IsOperatorSymbol(wxChar ch)
{
    for (const char* symbol = c_OperatorSymbols; *symbol; ++symbol)
    {
        if (ch == static_cast<wxChar>(*symbol))
            return true;
    }
    return false;
}

bool IsDigitOrPoint(wxChar ch)
{
    return (ch >= '0' && ch <= '9') || ch == '.';
}

bool IsWhiteSpace(wxChar ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v';
}

// The longest leading number of the text, digits with "." as the decimal point whatever the
// locale (numbers in skins are always written that way); 0 when there is none.
double ReadNumber(const wxString& text, size_t start)
{
    std::string digits;
    bool point = false;
    for (size_t i = start; i < text.length(); ++i)
    {
        const wxChar ch = text[i];
        if (ch >= '0' && ch <= '9')
            digits += static_cast<char>(ch);
        else if (ch == '.' && !point)
        {
            point = true;
            digits += '.';
        }
        else
            break;
    }
    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
        return HUGE_VAL;
    if (result.ec != std::errc())
        return 0;
    return value;
}

bool FitsInInt32(double value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}
}   // namespace

// ---- Operators ------------------------------------------------------------------------------

double CMathOperation::Evaluate(double, double)
{
    return 0;
}

double CMathOperationUMinus::Evaluate(double a1, double)
{
    return -a1;
}

double CMathOperationExponent::Evaluate(double a1, double a2)
{
    // Counting the exponent down by one: it reaches 0 (the product so far) only for a whole
    // exponent; a negative or fractional one steps below 0, which gives 0. A non-finite one
    // would never end and gives 0 as well.
    if (!std::isfinite(a2) || a2 < 0 || a2 != std::floor(a2))
        return 0;
    if (a2 > c_MaxMultiplications)
        return std::pow(a1, a2);
    double result = 1;
    for (double step = a2; step > 0; step -= 1)
        result *= a1;
    return result;
}

double CMathOperationMultiply::Evaluate(double a1, double a2)
{
    return a1 * a2;
}

double CMathOperationDivide::Evaluate(double a1, double a2)
{
    if (a2 == 0)
    {
        CLog::Error("Division by zero");
        return 0;
    }
    return a1 / a2;
}

double CMathOperationModulo::Evaluate(double a1, double a2)
{
    if (std::isnan(a1) || std::isnan(a2))
        return 0;
    const double left = std::trunc(a1);
    const double right = std::trunc(a2);
    if (right == 0)
    {
        CLog::Error("Division by zero");
        return 0;
    }
    if (FitsInInt32(left) && FitsInInt32(right))
    {
        const int32_t l = static_cast<int32_t>(left);
        const int32_t r = static_cast<int32_t>(right);
        if (r == -1)
            return 0;   // INT32_MIN % -1 would overflow
        return l % r;
    }
    // Integer parts beyond 32 bits: the same remainder, taken on the doubles.
    if (!std::isfinite(left))
        return 0;
    return std::fmod(left, right);
}

double CMathOperationAdd::Evaluate(double a1, double a2)
{
    return a1 + a2;
}

double CMathOperationSubstract::Evaluate(double a1, double a2)
{
    return a1 - a2;
}

// ---- Parser ---------------------------------------------------------------------------------

CArrayOperations CMathParser::c_ArrayOperations;
wxArrayDouble CMathParser::c_ArrayValues;
CArrayOperations CMathParser::c_ArrayAllOperations;

int CMathParser::Evaluate(const wxString& strExpression)
{
    const double value = EvaluateDouble(strExpression);
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

double CMathParser::EvaluateDouble(const wxString& strExpression)
{
    // The previous token: the start, an operator, or a number (nothing).
    bool previousIsStart = true;
    CMathOperation* previousOperation = nullptr;
    bool inNumber = false;
    size_t numberStart = 0;
    bool error = false;

    const size_t length = strExpression.length();
    for (size_t pos = 0; pos < length && !error; ++pos)
    {
        const wxChar ch = strExpression[pos];
        if (inNumber)
        {
            if (IsDigitOrPoint(ch))
                continue;
            if (IsWhiteSpace(ch))
            {
                c_ArrayValues.Add(ReadNumber(strExpression, numberStart));
                inNumber = false;
                previousIsStart = false;
                previousOperation = nullptr;
            }
            else if (IsOperatorSymbol(ch))
            {
                c_ArrayValues.Add(ReadNumber(strExpression, numberStart));
                inNumber = false;
                CMathOperation* op = GetOperation(ch);
                if (!ShuntOperation(op))
                    error = true;
                previousIsStart = false;
                previousOperation = op;
            }
            else
            {
                CLog::ErrorArgs("Syntax error at pos %i in expression \"%s\"", static_cast<int>(pos), strExpression);
                error = true;
            }
            continue;
        }

        if (IsOperatorSymbol(ch))
        {
            // Where an operand is expected only a unary minus or "(" may stand.
            const bool operandExpected = previousIsStart || (previousOperation && previousOperation->op != ')');
            wxChar symbol = ch;
            if (operandExpected)
            {
                if (ch == '-')
                    symbol = '_';
                else if (ch != '(')
                {
                    CLog::ErrorArgs("Illegal use of binary operator at pos %i in expression \"%s\"", static_cast<int>(pos),
                                    strExpression);
                    error = true;
                    continue;
                }
            }
            CMathOperation* op = GetOperation(symbol);
            if (!ShuntOperation(op))
                error = true;
            previousIsStart = false;
            previousOperation = op;
        }
        else if (IsDigitOrPoint(ch))
        {
            inNumber = true;
            numberStart = pos;
        }
        else if (!IsWhiteSpace(ch))
        {
            CLog::ErrorArgs("Syntax error at pos %i in expression \"%s\"", static_cast<int>(pos), strExpression);
            error = true;
        }
    }

    double result = 0;
    if (error)
    {
        CLog::ErrorArgs("Error occurred while evaluating expression \"%s\"", strExpression);
    }
    else
    {
        if (inNumber)
            c_ArrayValues.Add(ReadNumber(strExpression, numberStart));
        while (!c_ArrayOperations.IsEmpty())
        {
            if (!ShuntEval())
                break;
        }
        if (c_ArrayValues.GetCount() == 1)
            result = c_ArrayValues[0];
        else
            CLog::ErrorArgs("Number stack has %i elements (should be 1) after evaluation in expression \"%s\"",
                            static_cast<int>(c_ArrayValues.GetCount()), strExpression);
    }
    Reset();
    return result;
}

CMathOperation* CMathParser::GetOperation(wxChar ch)
{
    CMathOperation* op = nullptr;
    switch (ch)
    {
    case '_': op = new CMathOperationUMinus(); break;
    case '^': op = new CMathOperationExponent(); break;
    case '*': op = new CMathOperationMultiply(); break;
    case '/': op = new CMathOperationDivide(); break;
    case '%': op = new CMathOperationModulo(); break;
    case '+': op = new CMathOperationAdd(); break;
    case '-': op = new CMathOperationSubstract(); break;
    case '(': op = new CMathOperationParenthesisStart(); break;
    case ')': op = new CMathOperationParenthesisEnd(); break;
    default: return nullptr;
    }
    c_ArrayAllOperations.Add(op);
    return op;
}

bool CMathParser::ShuntOperation(CMathOperation* op)
{
    if (!op)
        return false;
    if (op->op == '(')
    {
        c_ArrayOperations.Add(op);
        return true;
    }
    if (op->op == ')')
    {
        while (!c_ArrayOperations.IsEmpty() && c_ArrayOperations.Last()->op != '(')
        {
            if (!ShuntEval())
                return false;
        }
        CMathOperation* top = nullptr;
        if (!PopOperation(top))
            return false;
        if (top->op != '(')
        {
            CLog::Error("Stack error. No matching '('");
            return false;
        }
        return true;
    }
    // "(" on the stack has precedence 0 and so stops both loops.
    const bool right = op->assoc == CMathOperation::ASSOC_RIGHT;
    while (!c_ArrayOperations.IsEmpty())
    {
        const int top = c_ArrayOperations.Last()->prec;
        if (right ? top <= op->prec : top < op->prec)
            break;
        if (!ShuntEval())
            return false;
    }
    c_ArrayOperations.Add(op);
    return true;
}

bool CMathParser::ShuntEval()
{
    double value = 0;
    CMathOperation* op = nullptr;
    if (!PopValue(value) || !PopOperation(op))
        return false;
    if (op->unary)
    {
        c_ArrayValues.Add(op->Evaluate(value, 0));
        return true;
    }
    double left = 0;
    if (!PopValue(left))
        return false;
    c_ArrayValues.Add(op->Evaluate(left, value));
    return true;
}

bool CMathParser::PopOperation(CMathOperation*& pop)
{
    if (c_ArrayOperations.IsEmpty())
    {
        CLog::Error("Stack error. Trying to pop operation number stack");
        return false;
    }
    pop = c_ArrayOperations.Last();
    c_ArrayOperations.RemoveAt(c_ArrayOperations.GetCount() - 1);
    return true;
}

bool CMathParser::PopValue(double& val)
{
    if (c_ArrayValues.IsEmpty())
    {
        CLog::Error("Stack error. Trying to pop empty number stack");
        return false;
    }
    val = c_ArrayValues.Last();
    c_ArrayValues.RemoveAt(c_ArrayValues.GetCount() - 1);
    return true;
}

void CMathParser::Reset()
{
    c_ArrayOperations.Clear();
    c_ArrayValues.Clear();
    for (size_t i = 0; i < c_ArrayAllOperations.GetCount(); ++i)
        delete c_ArrayAllOperations[i];
    c_ArrayAllOperations.Clear();
}
