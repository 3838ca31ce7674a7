The hello example, in anvil's make language.

Anvil reads only directives (they start with a caret) and quoted strings, so
this text needs no comment marks.  The sources are found in the make file's
folder when anvil is given this file's full path, as ./run does: with a
relative name ("anvil ../hello/hello.mak") the default path, $_defpath, is
the folder anvil was started in, and the sources are looked for there.  The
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
    stop    = "|| exit $?";
}

The shell goes on after a command that fails, and the run ends with the
status of the last command.  Each command below ends with $stop, so the
first failure ends the run with that command's status.  ("$?" is written in
a quoted string: outside quotes a "$" starts a variable.)

The folder for this kind of build, then every command runs there.

^out{
    mkdir -p '$outdir'
}
^workpath($outdir);

Each object depends on its source and on the headers it includes; the
program depends on the objects.  In a command text $[out] is the target and
$*.o lists the dependencies ending in .o.  A command ends with its line: the
comma that ends the text stands on the next line.  Paths that come from
folder names are put in single quotes, so folders with blanks work (a folder
name that the shell would act on even in quotes stops the make instead).

^make(main.o,
      $cc $flags '-I$src' -c '$main_c' -o $[out] $stop
      , 0){
    $main_c;
    $greet_h;
    $count_h;
}
^make(greet.o,
      $cc $flags '-I$src' -c '$greet_c' -o $[out] $stop
      , 0){
    $greet_c;
    $greet_h;
}
^make(count.o,
      $cc $flags '-I$src' -c '$count_c' -o $[out] $stop
      , 0){
    $count_c;
    $count_h;
}
^make(hello,
      $cc $flags -o $[out] $*.o $stop
      , 0){
    main.o;
    greet.o;
    count.o;
}

^out{
    echo hello is up to date in '$outdir'
}
