add_e2e_test(calcpad_menus calcpad_menus.sh $<TARGET_FILE:calcpad>)
