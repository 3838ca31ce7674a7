# One million passes of a while loop: an assignment with a remainder, and an increment.
i = 0
s = 0
while i < 1000000:
    s = (s + i * 7) % 1009
    i += 1
print(s)
