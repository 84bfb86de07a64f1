add_e2e_test(solvers solvers.sh $<TARGET_FILE:calcpad>)
