The hello example, in anvil's make language.

Anvil reads only directives (they start with a caret) and quoted strings, so
this text needs no comment marks.  Sources are found beside this file; the
objects and the program are built in the folder anvil was started in, below
a folder for the kind of build chosen in the menu "Build" (Menus > Build):
debug or release.

^radiomenu(10, Build){
    (11, Debug, 0);
    (12, Release, 1);
}

^vars{
    cc      = cc;
    kind    = ^get(11, debug, release);
    flags   = ^get(11, "-g -O0 -DDEBUG", "-O2 -DNDEBUG");
    src     = $_defpath;
    outdir  = $_runpath/$kind;
    main_c  = $src/main.c;
    greet_c = $src/greet.c;
    greet_h = $src/greet.h;
    count_c = $src/count.c;
    count_h = $src/count.h;
}

The folder for this kind of build, then every command runs there.

^out{
    mkdir -p $outdir
}
^workpath($outdir);

Each object depends on its source and on the headers it includes; the
program depends on the objects.  In a command text $[out] is the target and
$*.o lists the dependencies ending in .o.  A command ends with its line: the
comma that ends the text stands on the next line.

^make(main.o,
      $cc $flags -I$src -c $main_c -o $[out]
      , 0){
    $main_c;
    $greet_h;
    $count_h;
}
^make(greet.o,
      $cc $flags -I$src -c $greet_c -o $[out]
      , 0){
    $greet_c;
    $greet_h;
}
^make(count.o,
      $cc $flags -I$src -c $count_c -o $[out]
      , 0){
    $count_c;
    $count_h;
}
^make(hello,
      $cc $flags -o $[out] $*.o
      , 0){
    main.o;
    greet.o;
    count.o;
}

^out{
    echo hello is up to date in $outdir
}
