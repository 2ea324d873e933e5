// The review of a game: each move graded by how much it lowered its
// mover's expected score (a win 1, a draw 1/2), from the engine's judgement
// of the positions before and after it.

// Grades by the score lost, in order: a move is the first grade whose bound
// its loss is under.
export const GRADES = [
  { name: 'best', below: 0.02, symbol: '' },
  { name: 'good', below: 0.05, symbol: '' },
  { name: 'inaccuracy', below: 0.10, symbol: '?!' },
  { name: 'mistake', below: 0.20, symbol: '?' },
  { name: 'blunder', below: Infinity, symbol: '??' },
];

const moverOf = (ply) => (ply % 2 === 1 ? 1 : 2);  // who made the ply-th move

// Grades of moves 1..length: scoreAt(ply) is X's expected score in the
// position after ply moves, or null when not judged. Returns an array indexed
// by move number: null where either side of the move is unknown, else
// { grade, symbol, loss }.
export function gradeMoves(length, scoreAt) {
  const grades = [null];
  for (let ply = 1; ply <= length; ply++) {
    const before = scoreAt(ply - 1);
    const after = scoreAt(ply);
    if (before === null || after === null) { grades.push(null); continue; }
    const loss = Math.max(0, moverOf(ply) === 1 ? before - after : after - before);
    const grade = GRADES.find((g) => loss < g.below);
    grades.push({ grade: grade.name, symbol: grade.symbol, loss });
  }
  return grades;
}

// Per side (1 X, 2 O), how many moves got each grade.
export function countGrades(grades) {
  const counts = { 1: {}, 2: {} };
  for (const side of [1, 2]) for (const g of GRADES) counts[side][g.name] = 0;
  grades.forEach((g, ply) => { if (g) counts[moverOf(ply)][g.grade]++; });
  return counts;
}

// The first move after ply graded a mistake or a blunder, or -1.
export function nextMistake(grades, ply) {
  for (let i = ply + 1; i < grades.length; i++) {
    if (grades[i] && (grades[i].grade === 'mistake' || grades[i].grade === 'blunder')) return i;
  }
  return -1;
}
