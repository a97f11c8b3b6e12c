#pragma once
// CMathParser: the arithmetic of skins. Sizes, positions, colours and conditions are written as
// expressions over floating-point numbers ("(100-2*8)/2") and evaluated here with operator
// precedence by the shunting-yard method. Errors never stop the caller: they are logged and the
// result is 0. GUI thread only: the stacks are shared by every evaluation.

#include <wx/dynarray.h>
#include <wx/string.h>

// One operator of an expression. a1 is the left operand, a2 the right one (0 for a unary one).
class CMathOperation
{
public:
    enum
    {
        ASSOC_NONE = 0,
        ASSOC_LEFT = 1,
        ASSOC_RIGHT = 2,
    };

    CMathOperation(char symbol, int precedence, int associativity, bool isUnary)
        : op(symbol), prec(precedence), assoc(associativity), unary(isUnary)
    {
    }
    virtual ~CMathOperation() = default;
    virtual double Evaluate(double a1, double a2);

    char op;     // the operator's symbol
    int prec;    // higher binds tighter
    int assoc;   // ASSOC_NONE, ASSOC_LEFT or ASSOC_RIGHT
    bool unary;  // takes a1 only
};

class CMathOperationUMinus : public CMathOperation
{
public:
    CMathOperationUMinus() : CMathOperation('_', 10, ASSOC_RIGHT, true) {}
    double Evaluate(double a1, double a2) override;
};

// Power by repeated multiplication: a negative or fractional exponent gives 0.
class CMathOperationExponent : public CMathOperation
{
public:
    CMathOperationExponent() : CMathOperation('^', 9, ASSOC_RIGHT, false) {}
    double Evaluate(double a1, double a2) override;
};

class CMathOperationMultiply : public CMathOperation
{
public:
    CMathOperationMultiply() : CMathOperation('*', 8, ASSOC_LEFT, false) {}
    double Evaluate(double a1, double a2) override;
};

// A divisor of 0 logs "Division by zero" and gives 0; the evaluation goes on.
class CMathOperationDivide : public CMathOperation
{
public:
    CMathOperationDivide() : CMathOperation('/', 8, ASSOC_LEFT, false) {}
    double Evaluate(double a1, double a2) override;
};

// The remainder of the integer parts, with the sign of the left operand.
class CMathOperationModulo : public CMathOperation
{
public:
    CMathOperationModulo() : CMathOperation('%', 8, ASSOC_LEFT, false) {}
    double Evaluate(double a1, double a2) override;
};

class CMathOperationAdd : public CMathOperation
{
public:
    CMathOperationAdd() : CMathOperation('+', 5, ASSOC_LEFT, false) {}
    double Evaluate(double a1, double a2) override;
};

class CMathOperationSubstract : public CMathOperation
{
public:
    CMathOperationSubstract() : CMathOperation('-', 5, ASSOC_LEFT, false) {}
    double Evaluate(double a1, double a2) override;
};

class CMathOperationParenthesisStart : public CMathOperation
{
public:
    CMathOperationParenthesisStart() : CMathOperation('(', 0, ASSOC_NONE, false) {}
};

class CMathOperationParenthesisEnd : public CMathOperation
{
public:
    CMathOperationParenthesisEnd() : CMathOperation(')', 0, ASSOC_NONE, false) {}
};

WX_DEFINE_ARRAY_PTR(CMathOperation*, CArrayOperations);

class CMathParser
{
public:
    // EvaluateDouble truncated toward zero (clamped to the range of int).
    static int Evaluate(const wxString& strExpression);
    // The value of the expression, or 0 after any error.
    static double EvaluateDouble(const wxString& strExpression);

    // A new operator for one of "_^*/%+-()", null for any other character. The evaluation owns
    // it (c_ArrayAllOperations) and deletes it when it ends.
    static CMathOperation* GetOperation(wxChar ch);

    // The stack steps; false means an error that has been logged.
    [[nodiscard]] static bool ShuntOperation(CMathOperation* op);
    [[nodiscard]] static bool ShuntEval();
    [[nodiscard]] static bool PopOperation(CMathOperation*& pop);
    [[nodiscard]] static bool PopValue(double& val);

private:
    // Empties both stacks and deletes every operator of the evaluation.
    static void Reset();

    static CArrayOperations c_ArrayOperations;      // the operator stack
    static wxArrayDouble c_ArrayValues;             // the number stack
    static CArrayOperations c_ArrayAllOperations;   // owns every operator of the evaluation
};
