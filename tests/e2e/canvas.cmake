add_e2e_test(canvas canvas.sh $<TARGET_FILE:canvas_demo> $<TARGET_FILE:wm_close>)
