// The kernels of the compiled form: each operation of a block program applied to a block of
// points, and the loop over the blocks. The word kernels are made from the word table, one
// per row (and one per digit for a word with a digit). compiled.cpp includes this file
// twice, inside two namespaces, to build it for the baseline instruction set and for AVX2;
// the arithmetic is the same in both (no contraction into fused multiply-adds), only the
// width of the vectors differs. Deliberately without an include guard.

// A word over a block. A word with a digit has one kernel per digit, so that a power's
// multiplications are unrolled; every other word has one kernel.
using UnaryKernel = void (*)(double* dst, const double* src, std::size_t n);

template <std::size_t K, int D>
void unaryKernel(double* dst, const double* src, std::size_t n) {
  constexpr auto op = words::kWords[K].op;
  for (std::size_t i = 0; i < n; ++i) dst[i] = op(src[i], D);
}

template <std::size_t K, int... D>
constexpr std::array<UnaryKernel, 10> kernelsOf(std::integer_sequence<int, D...>) {
  if constexpr (words::kWords[K].argument && words::kWords[K].digitPosition() >= 0)
    return {UnaryKernel(&unaryKernel<K, D>)...};
  else
    return {(void(D), UnaryKernel(&unaryKernel<K, 0>))...};
}

template <std::size_t... K>
constexpr std::array<std::array<UnaryKernel, 10>, words::kCount> unaryKernels(std::index_sequence<K...>) {
  return {kernelsOf<K>(std::make_integer_sequence<int, 10>())...};
}

// By row of the word table, then by digit.
constexpr auto kUnaryKernels = unaryKernels(std::make_index_sequence<words::kCount>());

// A power of the usual notation with an exponent of 10 or more, which no word has.
void runLongPower(WordOp w, double* dst, const double* src, std::size_t n) {
  const auto op = words::kWords[w.word].op;
  for (std::size_t i = 0; i < n; ++i) dst[i] = op(src[i], int(w.d));
}

void runUnary(WordOp w, double* dst, const double* src, std::size_t n) {
  if (w.d >= 10)
    runLongPower(w, dst, src, n);
  else
    kUnaryKernels[w.word][w.d](dst, src, n);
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
void runBinaryWith(F f, double* dst, const Operand& a, const Operand& b, double* const* r, std::size_t n) {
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
    case '-':
      runBinaryWith(std::minus<double>(), dst, in.a, in.b, r, n);
      return;
    case '^':
      runBinaryWith(exprops::pow, dst, in.a, in.b, r, n);
      return;
    default:
      runBinaryWith(std::divides<double>(), dst, in.a, in.b, r, n);
      return;
  }
}

template <Rule R>
void checkKernel(const double* a, std::uint8_t* ok, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) ok[i] &= !words::rejects(R, a[i]);
}

void runCheck(Rule rule, const double* a, std::uint8_t* ok, std::size_t n) {
  switch (rule) {
    case Rule::None:
      return;
    case Rule::Odd:
      return checkKernel<Rule::Odd>(a, ok, n);
    case Rule::Even:
      return checkKernel<Rule::Even>(a, ok, n);
    case Rule::NonPositive:
      return checkKernel<Rule::NonPositive>(a, ok, n);
    case Rule::Zero:
      return checkKernel<Rule::Zero>(a, ok, n);
    case Rule::Negative:
      return checkKernel<Rule::Negative>(a, ok, n);
    case Rule::BeyondOne:
      return checkKernel<Rule::BeyondOne>(a, ok, n);
    case Rule::FromOne:
      return checkKernel<Rule::FromOne>(a, ok, n);
    case Rule::BelowOne:
      return checkKernel<Rule::BelowOne>(a, ok, n);
  }
}

void runPowerCheck(const Instr& in, double* const* r, std::uint8_t* ok, std::size_t n) {
  auto at = [&](const Operand& o, std::size_t i) { return o.constant ? o.c : r[o.reg][i]; };
  for (std::size_t i = 0; i < n; ++i) ok[i] &= !exprops::powerRejects(at(in.a, i), at(in.b, i));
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
        case Instr::Unary:
          runUnary(in.word, regs[in.dst], regs[in.a.reg], m);
          break;
        case Instr::SinCos:
          runSinCos(regs[in.dst], regs[in.dst2], regs[in.a.reg], m);
          break;
        case Instr::Binary:
          runBinary(in, regs, m);
          break;
        case Instr::Check:
          if (k) runCheck(in.rule, regs[in.a.reg], k, m);
          break;
        case Instr::PowerCheck:
          if (k) runPowerCheck(in, regs, k, m);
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
