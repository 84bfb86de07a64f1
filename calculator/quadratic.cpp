// The quadratic equation solver: reads a, b and c of a x^2 + b x + c = 0 and prints the
// two roots, real or complex.
#include <cmath>
#include <iostream>

#include "calculator/tools.h"
#include "console/answers.h"

QuadraticResult quadratic() {
  QuadraticResult r;
  // Each pass is one run of the dialogue with fresh values. Answering "y" after a zero a
  // starts the dialogue again from its first line; a loop rather than a nested call, so
  // that a long row of such answers cannot exhaust the stack.
  for (;;) {
    double a = 0;
    double b = 0;
    double c = 0;
    std::cout << "For the quadratic equation ax^2 + bx^1 + c = 0 :\n";
    std::cout << "Enter the value of a:\n";
    if (!readNumber(std::cin, std::cout, a, "a")) {
      return r;
    }
    r.a = a;
    if (a == 0) {  // -0 too; NaN never compares equal
      std::cout << "PLEASE enter a non - zero value of a!!!\n";
      std::cout << "Do you want to try again ?(y/n)\n";
      char c1 = 0;
      // The first character that is not white space; the rest of the word stays unread.
      // A failed read (end of input) never counts as "y".
      if (std::cin >> c1 && c1 == 'y') {
        ++r.restarts;
        continue;
      }
      std::cout << "EXIT\n";
      return r;
    }
    std::cout << "Enter the value of b:\n";
    if (!readNumber(std::cin, std::cout, b, "b")) {
      return r;
    }
    r.b = b;
    std::cout << "Enter the value of c:\n";
    if (!readNumber(std::cin, std::cout, c, "c")) {
      return r;
    }
    r.c = c;
    r.ending = Ending::answered;

    const double det = b * b + (-4 * a) * c;
    if (det == 0) {
      const double r1 = (std::sqrt(det) - b) / (a + a);
      r.kind = QuadraticResult::equal;
      r.root1 = r.root2 = r1;
      std::cout << "\nROOTS ARE REAL AND EQUAL.\n";
      std::cout << "ROOT_1 = ROOT_2 =" << r1 << "\n";
    } else if (det > 0) {
      const double r1 = (std::sqrt(det) - b) / (a + a);
      const double r2 = (-b - std::sqrt(det)) / (a + a);
      r.kind = QuadraticResult::different;
      r.root1 = r1;
      r.root2 = r2;
      std::cout << "\nROOTS ARE REAL AND DIFFERENT.\n";
      std::cout << "Root 1 = " << r1 << "\n";
      std::cout << "Root 2 = " << r2 << "\n";
    } else {  // below 0, or not a number
      const double realPart = b / (a * -2);
      // Its sign follows the sign of a; the pair of roots is the right one either way.
      const double imaginaryPart = std::sqrt(-det) / (a + a);
      r.kind = QuadraticResult::complex;
      r.root1 = realPart;
      r.root2 = imaginaryPart;
      std::cout << "\nROOTS ARE COMPLEX AND DIFFERENT\n";
      std::cout << "Root 1 = " << realPart << " + " << imaginaryPart << " i\n";
      std::cout << "Root 2 = " << realPart << " - " << imaginaryPart << " i\n";
    }
    return r;
  }
}
