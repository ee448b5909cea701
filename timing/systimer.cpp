// The timer thread and host time.
