#N vpatcher 10 10 300 300;
#N vpatcher 20 20 200 200;
#P pop;
#P newobj 10 10 50 196617 p sub;
#P newex 10 40 30 196617 t b;
#P newex 10 80 30 196617 + 1;
#P connect 1 0 0 0;
#P pop;
