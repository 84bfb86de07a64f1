// The expression module: the function words, the evaluation of a function text at a
// point, and the domain checks. The text is read as it stands, word by word.
// For evaluation at many points use the compiled form (compiled.h), which gives the
// same results bit for bit.
#pragma once

// Module state: words matched in the current term, and the value of the term evaluated last.
extern int ct;
extern double result;

// Recognisers: does the word end at position i of fn, lying wholly within the text?
bool sinechk(const char* fn, int i);
bool cosinechk(const char* fn, int i);
bool tangentchk(const char* fn, int i);
bool cosecantchk(const char* fn, int i);
bool secantchk(const char* fn, int i);
bool cotangentchk(const char* fn, int i);
bool exponentialchk(const char* fn, int i);
bool powerchk(const char* fn, int i);
bool logchk(const char* fn, int i);
bool modulochk(const char* fn, int i);
bool sqrtchk(const char* fn, int i);
bool constantchk(const char* fn, int i);
bool signchk(const char* fn, int i);

// Evaluators: the word's value for argument x when it is the outermost word of its term;
// otherwise they continue the chain through composite and return NaN.
double sineval(const char* fn, int i, double x);
double cosineval(const char* fn, int i, double x);
double tangentval(const char* fn, int i, double x);
double cosecantval(const char* fn, int i, double x);
double secantval(const char* fn, int i, double x);
double cotangentval(const char* fn, int i, double x);
double exponentialval(const char* fn, int i, double x);
double powerval(const char* fn, int i, double x);
double logval(const char* fn, int i, double x);
double moduloval(const char* fn, int i, double x);
double sqrtval(const char* fn, int i, double x);
double constantval(const char* fn, int i, double x);

// Evaluates the chain of words ending at position end, x being the argument of that word.
void composite(const char* fn, int end, double x);
// The value of the text fn at x.
double composite2(const char* fn, double x);

// Domain checks.
bool validate0(const char* fn, int end, double x);
bool validate1(const char* fn, int end, double x);
// Nested form: each term's outermost word against the value of the chain inside it.
bool validate2(const char* fn, double x);
// Direct form: each term's last (innermost) word against x itself.
bool validate2direct(const char* fn, double x);
