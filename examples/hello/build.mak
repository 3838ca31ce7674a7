The hello example again, built with the build plug-in: anvil -E anvbuild build.mak

Anvil reads only directives (they start with a caret) and quoted strings, so
this text needs no comment marks, and names no directive with its caret.

The plug-in adds three directives.  A build directive is a make whose block
lists only the sources: the plug-in reads each source's #include lines and
adds the headers named in double quotes to the block itself, so a changed
header rebuilds what includes it.  defCompiler names the compiler (shown in
the plug-in's list window) and defEditor the editor that the list window opens
at a compiler message: quillet, from $QUILLET when it is set (./run sets it to
the quillet it built), else the quillet found on the PATH.

After a build whose compiler reported messages, the list window, List of
Errors, shows the files with messages (File > Error List opens it again):
choose a file, then Edit selected file, then a message, and the editor goes to
its line and column.  In batch mode (anvil -B -E anvbuild) the messages are
written to standard error instead.

The sources stay in this folder; the objects and the program are built in the
folder anvil was started in, below debug or release (Menus > Build).  The names
in the build blocks are found in the sources' folder because filepath names it;
the targets are full paths in the build folder, so the commands put them in
single quotes (a folder with blanks works), each object by its own name.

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
    main_o  = $outdir/main.o;
    greet_o = $outdir/greet.o;
    count_o = $outdir/count.o;
    hello   = $outdir/hello;
    editor  = ^getenv(QUILLET);
    stop    = "|| exit $?";
}

^defCompiler($cc);
^defEditor($editor);

^out{
    mkdir -p '$outdir'
}
^workpath($outdir);
^filepath($src);

^build($main_o,
       $cc $flags -c '$src/main.c' -o '$[out]' $stop
       , 0){
    main.c;
}
^build($greet_o,
       $cc $flags -c '$src/greet.c' -o '$[out]' $stop
       , 0){
    greet.c;
}
^build($count_o,
       $cc $flags -c '$src/count.c' -o '$[out]' $stop
       , 0){
    count.c;
}
^make($hello,
      $cc $flags -o '$[out]' '$main_o' '$greet_o' '$count_o' $stop
      , 0){
    $main_o;
    $greet_o;
    $count_o;
}

^out{
    echo hello is up to date in '$outdir'
}
