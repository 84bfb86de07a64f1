add_e2e_test(window_faults window_faults.sh $<TARGET_FILE:calcpad> $<TARGET_FILE:plotpad>)
