/*
 * Runs expression texts through the parser's static functions and checks the number returned
 * together with the error lines logged, because a failed evaluation and a true result of 0 look
 * the same in the value alone. The main table fixes precedence, grouping and error texts. The
 * later tests cover the conversion to int, operands that overflow, and the operator table behind
 * the evaluation. No parser object is made here, so one test also checks that failed evaluations
 * do not disturb the one after them.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Application/Model/MathParser.h"

namespace
{
const char* const c_Illegal = "Illegal use of binary operator at pos ";
// Leading part of the line only. A row can stop here or spell out the quoted expression after it,
// as the "abc" row does.
const char* const c_EvalError = "Error occurred while evaluating expression ";
const char* const c_PopValue = "Stack error. Trying to pop empty number stack";
const char* const c_PopOperation = "Stack error. Trying to pop operation number stack";

// The length of the error list is checked as well as its texts, so an empty list states that the
// expression logs no error at all.
struct Row
{
    const char* expression;
    double value;
    std::vector<const char*> errors;   // every error line expected, as parts of the lines
};
}   // namespace

TEST(MathParser, ResultsAndErrorsOfExpressions)
{
    // Grouping shows in the numbers: 10-4-3 is (10-4)-3 = 3, while 2^3^2 is 2^(3^2) = 2^9 = 512.
    // In 1/(2-2)*3+1 the division yields 0, and 0*3+1 gives 1. 5%0.5 counts as a division by zero
    // because the integer part of 0.5 is 0.
    const Row rows[] = {
        // Precedence and grouping.
        {"2+3*4", 14, {}},
        {"(2+3)*4", 20, {}},
        {"8/2*2", 8, {}},
        {"10-4-3", 3, {}},
        {"2^3*2", 16, {}},
        {"2*3^2", 18, {}},
        {"2^3^2", 512, {}},
        {" ( 100 - 2*8 ) / 2 ", 42, {}},
        {"1.5*4", 6, {}},
        {".5+.25", 0.75, {}},
        {"2.5.3+1", 3.5, {}},   // a number is its longest leading number
        // Unary minus binds tighter than power.
        {"-2^2", 4, {}},
        {"2*-3", -6, {}},
        {"2--3", 5, {}},
        {"--2", 2, {}},
        {"(-2)*3", -6, {}},
        // Power by repeated multiplication.
        {"2^-1", 0, {}},
        {"4^0.5", 0, {}},
        {"2^0", 1, {}},
        {"2^10", 1024, {}},
        {"1^100000000", 1, {}},
        // Modulo of the integer parts, with the sign of the left operand.
        {"7%3", 1, {}},
        {"7.9%3.9", 1, {}},
        {"-7%3", -1, {}},
        {"7%-3", 1, {}},
        {"5%0.5", 0, {"Division by zero"}},
        {"5%0", 0, {"Division by zero"}},
        // Division by zero gives 0 for that step and the evaluation goes on.
        {"1/0+5", 5, {"Division by zero"}},
        {"1/(2-2)*3+1", 1, {"Division by zero"}},
        // Errors that make the whole result 0.
        {"+1", 0, {"Illegal use of binary operator at pos 0 in expression \"+1\"", c_EvalError}},
        {"2*(*3)", 0, {"Illegal use of binary operator at pos 3 in expression \"2*(*3)\"", c_EvalError}},
        {"3 4", 0, {"Number stack has 2 elements (should be 1) after evaluation in expression \"3 4\""}},
        {"2(3)", 0, {"Number stack has 2 elements (should be 1)"}},
        {"", 0, {"Number stack has 0 elements (should be 1) after evaluation in expression \"\""}},
        {"(1+2", 0, {c_PopValue, "Number stack has 0 elements"}},
        {"1+", 0, {c_PopValue, "Number stack has 0 elements"}},
        {"1+2)", 0, {c_PopOperation, c_EvalError}},
        {"abc", 0, {"Syntax error at pos 0 in expression \"abc\"", "Error occurred while evaluating expression \"abc\""}},
        {"12x", 0, {"Syntax error at pos 2 in expression \"12x\"", c_EvalError}},
        {"1+1e5", 0, {"Syntax error at pos 3", c_EvalError}},
        {"100%", 0, {c_PopValue, "Number stack has 0 elements"}},
        // An underscore always ends in an error: an illegal operator at the start or after an
        // operator, an extra number elsewhere.
        {"_2", 0, {"Illegal use of binary operator at pos 0", c_EvalError}},
        {"1+_2", 0, {"Illegal use of binary operator at pos 2", c_EvalError}},
        {"2_3", 0, {"Number stack has 2 elements"}},
    };
    for (const Row& row : rows)
    {
        // All rows fail at the same source lines, so the trace names the expression.
        SCOPED_TRACE(testing::Message() << "'" << row.expression << "'");
        // A new capture for each row keeps the errors of earlier rows out of this row's count.
        CLogCapture log;
        EXPECT_DOUBLE_EQ(CMathParser::EvaluateDouble(row.expression), row.value);
        log.Flush();
        // The count finds surplus errors and the loop below finds wrong ones; neither check would
        // be enough alone. The order of the errors is not checked.
        EXPECT_EQ(log.Count("ERROR: "), static_cast<int>(row.errors.size())) << log.All();
        for (const char* error : row.errors)
            EXPECT_TRUE(log.Contains(wxString("ERROR: ") + error)) << error << "\n" << log.All();
    }
}

// Truncation and rounding down part below zero: -7.9 must give -7, not -8. Values beyond the range
// of int stop at its nearest limit, since C++ leaves a plain conversion of such a double
// undefined. A failed evaluation ends as 0.
TEST(MathParser, EvaluateTruncatesTowardZero)
{
    const struct
    {
        const char* expression;
        int value;
    } rows[] = {
        {"7.9", 7}, {"-7.9", -7}, {"0.4", 0}, {"-0.4", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"x", 0},
    };
    CLogCapture log;
    for (const auto& row : rows)
        EXPECT_EQ(CMathParser::Evaluate(row.expression), row.value) << row.expression;
}

TEST(MathParser, HugeOrEndlessOperandsStayBounded)
{
    // Overflowing values must neither hang the evaluator nor become undefined integers.
    CLogCapture log;
    // The product passes the largest double long before the exponent is used up, and the result is
    // infinity.
    EXPECT_EQ(CMathParser::EvaluateDouble("2^100000000"), HUGE_VAL);
    EXPECT_EQ(CMathParser::EvaluateDouble("2^(10^400)"), 0);   // an exponent of infinity
    // The left operand does not fit in 32 bits, so an operand narrowed to int would miss the true
    // remainder, which is 2.
    EXPECT_EQ(CMathParser::EvaluateDouble("9999999999999%7"), std::fmod(9999999999999.0, 7));
    // Infinity minus infinity is NaN, which has no int value; the conversion must give 0 for it.
    EXPECT_EQ(CMathParser::Evaluate("(10^400)-(10^400)"), 0);   // not a number
}

TEST(MathParser, AnErrorLeavesNothingBehindForTheNextEvaluation)
{
    CLogCapture log;
    // The three texts fail in different ways: a parenthesis left open, one left open after an
    // operator, and a closing one without a partner.
    EXPECT_EQ(CMathParser::EvaluateDouble("(1+2"), 0);
    EXPECT_EQ(CMathParser::EvaluateDouble("2*(3"), 0);
    EXPECT_EQ(CMathParser::EvaluateDouble("1+2)"), 0);
    // The errors of the three failures are expected. Dropping them lets the last count speak for
    // 6*7 only, where a number left on the stack would show as a surplus element.
    log.Clear();
    EXPECT_EQ(CMathParser::EvaluateDouble("6*7"), 42);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.All();
}

// A higher prec binds tighter. The 10 of '_' against the 9 of '^' agrees with -2^2 giving 4 in the
// table above, and the equal 8 of '*', '/' and '%' with 8/2*2 being worked from the left.
TEST(MathParser, GetOperationKnowsTheNineSymbols)
{
    const struct
    {
        wxChar symbol;
        int prec;
        int assoc;
        bool unary;
    } rows[] = {
        {'_', 10, CMathOperation::ASSOC_RIGHT, true},  {'^', 9, CMathOperation::ASSOC_RIGHT, false},
        {'*', 8, CMathOperation::ASSOC_LEFT, false},   {'/', 8, CMathOperation::ASSOC_LEFT, false},
        {'%', 8, CMathOperation::ASSOC_LEFT, false},   {'+', 5, CMathOperation::ASSOC_LEFT, false},
        {'-', 5, CMathOperation::ASSOC_LEFT, false},   {'(', 0, CMathOperation::ASSOC_NONE, false},
        {')', 0, CMathOperation::ASSOC_NONE, false},
    };
    for (const auto& row : rows)
    {
        CMathOperation* op = CMathParser::GetOperation(row.symbol);
        // Must stop the test on null, as the lines below read through the pointer.
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->op, static_cast<char>(row.symbol));
        EXPECT_EQ(op->prec, row.prec) << op->op;
        EXPECT_EQ(op->assoc, row.assoc) << op->op;
        EXPECT_EQ(op->unary, row.unary) << op->op;
    }
    // An unknown symbol is answered with null, so a caller has to check before using the result.
    EXPECT_EQ(CMathParser::GetOperation('x'), nullptr);
    // The next evaluation deletes the objects made here.
    EXPECT_EQ(CMathParser::EvaluateDouble("1"), 1);
}
