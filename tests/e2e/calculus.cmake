add_e2e_test(calculus calculus.sh $<TARGET_FILE:calcpad>)
