^vars{ cc = "gcc"; obj = app.o; self = $self; }
^actions{ link = $cc -o $[out] $[all]; }
^radiomenu(20, Build){ (21, Debug, 1); (22, Release, 0); }
^menu(30, Options){ (31, Verbose, 0); }
^menudefault{ (22, 1); (31, 1); }
^workpath(src); ^workpath(..); ^filepath(.);
^make(app, $link, 0){ $obj; a.c; b.h; }
^make(app.o, $cc -c a.c ^get(21, -g, -O2); , 0){ a.c; b.h; }
^run(always, echo "run; it" $*.c){ a.c; }
^fileop(out, cp $[src] $[out], 0){ a.c; b.h; }
^out{ echo ^getenv(HOME); echo $[here]
}
^msg(Note, "a;b", 0);
^files{ a.c; src/x.c; }
^projectname(demo); ^archive(backup); ^projectroot(/tmp);
^make(deep, $self, 1){ a.c; }
