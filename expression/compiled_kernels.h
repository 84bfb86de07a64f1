// The kernels of the compiled form: each operation of a block program applied to a block of
// points, and the loop over the blocks. compiled.cpp includes this file twice, inside two
// namespaces, to build it for the baseline instruction set and for AVX2; the arithmetic is
// the same in both (no contraction into fused multiply-adds), only the width of the
// vectors differs. Deliberately without an include guard.


void runUnary(WordOp w, double* dst, const double* src, std::size_t n) {
#define EXPR_LOOP(EXPR)                                       \
  for (std::size_t i = 0; i < n; ++i) dst[i] = EXPR(src[i]); \
  return;
  switch (w.word) {
    case Word::Sin: EXPR_LOOP(exprops::sine)
    case Word::Cos: EXPR_LOOP(exprops::cosine)
    case Word::Tan: EXPR_LOOP(exprops::tangent)
    case Word::Csc: EXPR_LOOP(exprops::cosecant)
    case Word::Sec: EXPR_LOOP(exprops::secant)
    case Word::Cot: EXPR_LOOP(exprops::cotangent)
    case Word::Exp: EXPR_LOOP(exprops::exponential)
    case Word::Log: EXPR_LOOP(exprops::logarithm)
    case Word::Mod: EXPR_LOOP(exprops::modulus)
    case Word::Sqrt: EXPR_LOOP(exprops::squareRoot)
    case Word::Pow:
    case Word::NegPow: break;
  }
#undef EXPR_LOOP
  const bool neg = w.word == Word::NegPow;
  switch (w.d) {
#define EXPR_POW(D)                                                                     \
  case D:                                                                               \
    if (neg)                                                                            \
      for (std::size_t i = 0; i < n; ++i) dst[i] = exprops::negativePower(src[i], D); \
    else                                                                                \
      for (std::size_t i = 0; i < n; ++i) dst[i] = exprops::power(src[i], D);         \
    return;
    EXPR_POW(0) EXPR_POW(1) EXPR_POW(2) EXPR_POW(3) EXPR_POW(4)
    EXPR_POW(5) EXPR_POW(6) EXPR_POW(7) EXPR_POW(8) EXPR_POW(9)
#undef EXPR_POW
  }
}

void runSinCos(double* s, double* c, const double* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    double a = src[i], sv, cv;
    ::sincos(a, &sv, &cv);  // the same bits as sin and cos apart
    s[i] = sv;
    c[i] = cv;
  }
}

template <class F>
void runBinaryWith(F f, double* dst, const Operand& a, const Operand& b, double* const* r,
                   std::size_t n) {
  if (a.constant) {
    const double ca = a.c;
    const double* pb = r[b.reg];
    for (std::size_t i = 0; i < n; ++i) dst[i] = f(ca, pb[i]);
  } else if (b.constant) {
    const double* pa = r[a.reg];
    const double cb = b.c;
    for (std::size_t i = 0; i < n; ++i) dst[i] = f(pa[i], cb);
  } else {
    const double* pa = r[a.reg];
    const double* pb = r[b.reg];
    for (std::size_t i = 0; i < n; ++i) dst[i] = f(pa[i], pb[i]);
  }
}

void runBinary(const Instr& in, double* const* r, std::size_t n) {
  double* dst = r[in.dst];
  switch (in.op) {
    case '+':
      if (in.nanAware)
        runBinaryWith(exprops::add, dst, in.a, in.b, r, n);
      else
        runBinaryWith(std::plus<double>(), dst, in.a, in.b, r, n);
      return;
    case '*':
      if (in.nanAware)
        runBinaryWith(exprops::mul, dst, in.a, in.b, r, n);
      else
        runBinaryWith(std::multiplies<double>(), dst, in.a, in.b, r, n);
      return;
    case '-': runBinaryWith(std::minus<double>(), dst, in.a, in.b, r, n); return;
    default: runBinaryWith(std::divides<double>(), dst, in.a, in.b, r, n); return;
  }
}

void runCheck(Rule rule, const double* a, std::uint8_t* ok, std::size_t n) {
  switch (rule) {
    case Rule::None: return;
    case Rule::Odd:
      for (std::size_t i = 0; i < n; ++i) ok[i] &= !exprops::wholeOdd(a[i]);
      return;
    case Rule::Even:
      for (std::size_t i = 0; i < n; ++i) ok[i] &= !exprops::wholeEven(a[i]);
      return;
    case Rule::NonPositive:
      for (std::size_t i = 0; i < n; ++i) ok[i] &= !(a[i] <= 0);
      return;
    case Rule::Zero:
      for (std::size_t i = 0; i < n; ++i) ok[i] &= !(a[i] == 0);
      return;
    case Rule::Negative:
      for (std::size_t i = 0; i < n; ++i) ok[i] &= !(a[i] < 0);
      return;
  }
}

// Runs a block program over n points; out and ok may be null when not wanted.
void run(const Block& blk, const double* xs, double* out, std::uint8_t* ok, std::size_t n) {
  if (ok) {
    std::fill(ok, ok + n, std::uint8_t(blk.never ? 0 : 1));
    if (blk.never && !blk.hasValue) return;
  }
  constexpr std::size_t kStackRegisters = 8;
  alignas(64) double stackBlocks[kStackRegisters][kBlock];
  std::vector<double> heapBlocks;
  const std::size_t scratch = blk.registers;  // register 1 may need a block of its own
  double* base = &stackBlocks[0][0];
  if (scratch > kStackRegisters) {
    heapBlocks.resize(scratch * kBlock);
    base = heapBlocks.data();
  }
  double* regsFew[kStackRegisters];
  std::vector<double*> regsMany(scratch > kStackRegisters ? scratch : 0);
  double** regs = scratch > kStackRegisters ? regsMany.data() : regsFew;
  for (std::size_t r = kFirstScratch; r < scratch; ++r) regs[r] = base + r * kBlock;
  for (std::size_t off = 0; off < n; off += kBlock) {
    const std::size_t m = std::min(kBlock, n - off);
    const double* x = xs + off;
    regs[kRegX] = const_cast<double*>(x);
    double* o = out ? out + off : nullptr;
    // The value is written straight into the results unless they overlap the points.
    bool direct = false;
    if (o) {
      auto xb = reinterpret_cast<std::uintptr_t>(x), ob = reinterpret_cast<std::uintptr_t>(o);
      direct = !(ob < xb + m * sizeof(double) && xb < ob + m * sizeof(double));
    }
    regs[kRegOut] = direct ? o : base + kRegOut * kBlock;
    std::uint8_t* k = ok && !blk.never ? ok + off : nullptr;
    for (const Instr& in : blk.code) {
      switch (in.code) {
        case Instr::Unary: runUnary(in.word, regs[in.dst], regs[in.a.reg], m); break;
        case Instr::SinCos: runSinCos(regs[in.dst], regs[in.dst2], regs[in.a.reg], m); break;
        case Instr::Binary: runBinary(in, regs, m); break;
        case Instr::Check:
          if (k) runCheck(in.rule, regs[in.a.reg], k, m);
          break;
      }
    }
    if (!o) continue;
    if (blk.value.constant)
      std::fill(o, o + m, blk.value.c);
    else if (regs[blk.value.reg] != o)
      std::memmove(o, regs[blk.value.reg], m * sizeof(double));
  }
}

