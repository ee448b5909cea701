/* A plug-in for the loader tests whose executable loads but has no entry point. */
int loadernomain_value(void);
int loadernomain_value(void) { return 3; }
