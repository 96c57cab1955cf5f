#!/usr/bin/perl
# A contestant written as a script: any program the system can start will do.
# It wins at once when it can; otherwise it drops its piece where it touches the most
# pieces of its own, nearer the centre on a tie. A question it cannot read gets no answer.
use strict;
use warnings;

my $NO_ANSWER = 3;
my @CENTRE_FIRST = (2, 3, 1, 4, 0, 5);

sub read_question {
    open(my $in, '<:raw', 'ZOLVA.SIS') or return;
    my $bytes = '';
    read($in, $bytes, 4096);
    close($in);
    my @lines = split /\n/, $bytes, 9;
    s/\r\z// for @lines;
    return if !@lines;
    return (0) if $lines[0] eq '0';
    return if $lines[0] !~ /\A[12]\z/ || @lines < 7;
    my @board;
    for my $row (1 .. 6) {
        return if $lines[$row] !~ /\A[012]{6}\z/;
        push @board, [split //, $lines[$row]];
    }
    for my $row (0 .. 4) {
        for my $col (0 .. 5) {
            return if $board[$row][$col] ne '0' && $board[$row + 1][$col] eq '0';
        }
    }
    return ($lines[0], \@board);
}

sub drop_row {
    my ($board, $col) = @_;
    for my $row (reverse 0 .. 5) {
        return $row if $board->[$row][$col] eq '0';
    }
    return -1;
}

sub own {
    my ($board, $row, $col, $player) = @_;
    return $row >= 0 && $row < 6 && $col >= 0 && $col < 6 && $board->[$row][$col] eq $player;
}

# Pieces of the player in a line through (row, col), counting the cell itself.
sub longest_line {
    my ($board, $row, $col, $player) = @_;
    my $longest = 0;
    for my $step ([0, 1], [1, 0], [1, 1], [1, -1]) {
        my ($dr, $dc) = @$step;
        my $count = 1;
        for my $sign (1, -1) {
            my ($r, $c) = ($row + $sign * $dr, $col + $sign * $dc);
            while (own($board, $r, $c, $player)) {
                $count++;
                ($r, $c) = ($r + $sign * $dr, $c + $sign * $dc);
            }
        }
        $longest = $count if $count > $longest;
    }
    return $longest;
}

sub neighbours {
    my ($board, $row, $col, $player) = @_;
    my $count = 0;
    for my $dr (-1 .. 1) {
        for my $dc (-1 .. 1) {
            $count++ if ($dr || $dc) && own($board, $row + $dr, $col + $dc, $player);
        }
    }
    return $count;
}

sub choose {
    my ($board, $player) = @_;
    my ($best, $best_value) = (-1, -1);
    for my $col (@CENTRE_FIRST) {
        my $row = drop_row($board, $col);
        next if $row < 0;
        return $col if longest_line($board, $row, $col, $player) >= 4;
        my $value = neighbours($board, $row, $col, $player);
        ($best, $best_value) = ($col, $value) if $value > $best_value;
    }
    return $best;
}

sub write_answer {
    my ($text) = @_;
    open(my $out, '>:raw', 'ZOLVA.VAL') or exit 4;
    print {$out} $text or exit 4;
    close($out) or exit 4;
    exit 0;
}

my ($player, $board) = read_question();
exit $NO_ANSWER if !defined $player;
write_answer("Huddle sample (Perl script)\r\n") if $player eq '0';
my $col = choose($board, $player);
exit $NO_ANSWER if $col < 0;
$board->[drop_row($board, $col)][$col] = $player;
write_answer(join('', map { join('', @$_) . "\r\n" } @$board));
