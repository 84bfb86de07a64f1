add_e2e_test(plotpad plotpad.sh $<TARGET_FILE:plotpad>)
