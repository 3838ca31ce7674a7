^vars{ a = "unclosed; }
^make(x(, y)
