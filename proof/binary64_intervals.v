(* Interval evaluation of a straight-line program of Flocq's binary64
   operations, proved to enclose every value the program takes on a range
   of its input, and a bisection of that range that Coq runs by computation.

   A claim about every binary64 x of a range, such as "every |x| <= b gives
   the binary32 result w", rests here on three facts.  The program's first
   step x2 = x*x is a nondecreasing function of |x| in every rounding
   direction, so x2 lies between the squares of the range's ends.  Each
   later step, an addition or a multiplication rounded in the same
   direction, is monotone in each operand (a product in the direction its
   other operand's sign gives), and so is the rounding itself, overflow
   included; so an interval operation that computes its ends from the
   operands' ends with the same Flocq operations (the four corners for a
   product) encloses every result, provided no operation in the box can be
   inf - inf or 0 * inf.  Where one can, the interval operation refuses,
   unless both operands are single values and the corner itself is NaN: then
   every result is NaN.  A result is so either "NaN throughout" or "numbers
   throughout", never a mixture, so a NaN claim is not proved where only
   some results are NaN.  Last, the conversion to binary32 is monotone too,
   so two ends that round to the same nonzero binary32 value w enclose only
   results that round to w.

   The values are compared as extended reals (xr below): a zero of either
   sign is 0, and an infinity is an infinity.  That loses nothing: the value
   of a sum or product of numbers depends only on their values (Flocq's
   Bplus_correct and Bmult_correct), and a claimed result is never a zero,
   whose sign the value would not give.  Where the enclosure is too
   wide, the range of x2 is split in two at a binary64 value mid, into
   [lo, mid] and [succ mid, hi]: no binary64 value lies strictly between
   mid and its successor, so the halves cover the range.

   The same reasoning holds for any arithmetic whose interval operations
   enclose its float operations (arith, sound below): IEEE 754's, and the
   flushed one of the last part, which models FTZ and DAZ (which Flocq does
   not) and flushes an enclosure only where it can prove the flushing.

   The file is checked as it is; it knows nothing of the kernel. *)
From Coq Require Import ZArith Reals Lia Lra Psatz List Bool.
From Flocq Require Import Core.Core Calc.Operations IEEE754.BinarySingleNaN IEEE754.Binary IEEE754.Bits.
Import ListNotations.
Local Open Scope R_scope.

(* Extended reals, ordered. *)
Inductive xr := XNinf | XFin (r : R) | XPinf.

Definition xle (a b : xr) : Prop :=
  match a, b with
  | XNinf, _ => True
  | _, XPinf => True
  | XFin r, XFin s => r <= s
  | _, _ => False
  end.

Lemma xle_refl : forall a, xle a a.
Proof. intros [|r|]; simpl; auto; lra. Qed.

Lemma xle_trans : forall a b c, xle a b -> xle b c -> xle a c.
Proof. intros [|r|] [|s|] [|t|]; simpl; auto; try tauto; lra. Qed.

Lemma xle_total : forall a b, xle a b \/ xle b a.
Proof. intros [|r|] [|s|]; simpl; auto. lra. Qed.

Lemma xle_top : forall a, xle a XPinf.
Proof. now intros [|r|]. Qed.

Lemma xle_bot : forall a, xle XNinf a.
Proof. now intros [|r|]. Qed.

Lemma xle_antisym : forall a b, xle a b -> xle b a -> a = b.
Proof. intros [|r|] [|s|]; simpl; try tauto; intros; f_equal; lra. Qed.

(* The value of a float, its rounding and its operations, as extended
   reals, for any format. *)
Section Format.

Variables prec emax : Z.
Context (Hprec : Prec_gt_0 prec) (Hmax : Prec_lt_emax prec emax).

Notation fexp := (SpecFloat.fexp prec emax).
Notation float := (binary_float prec emax).
Notation B2R := (B2R prec emax).
Notation is_nan := (is_nan prec emax).
Notation is_finite := (is_finite prec emax).
Notation Bsign := (Bsign prec emax).
Local Instance fexp_valid : Valid_exp fexp := FLT_exp_valid (SpecFloat.emin prec emax) prec.

Definition xv (x : float) : xr :=
  match x with
  | B754_infinity _ _ s => if s then XNinf else XPinf
  | _ => XFin (B2R x)
  end.

(* The largest finite value. *)
Definition maxf : R := bpow radix2 emax - bpow radix2 (emax - prec).

Definition xover (m : mode) (s : bool) : xr :=
  if overflow_to_inf m s then (if s then XNinf else XPinf) else XFin (if s then - maxf else maxf).

(* r rounded in direction m, as IEEE 754 rounds it: Flocq's rounding to the
   format, or the overflow value when that reaches 2^emax. *)
Definition xround (m : mode) (r : R) : xr :=
  if Rlt_bool (Rabs (round radix2 fexp (round_mode m) r)) (bpow radix2 emax)
  then XFin (round radix2 fexp (round_mode m) r) else xover m (Rlt_bool r 0).

Lemma maxf_pos : 0 < maxf.
Proof.
  unfold maxf. apply Rlt_Rminus, bpow_lt. unfold Prec_gt_0 in Hprec. lia.
Qed.

(* A value of the format below 2^emax in magnitude is at most maxf in
   magnitude. *)
Lemma format_bounded : forall f,
  generic_format radix2 fexp f -> Rabs f < bpow radix2 emax -> - maxf <= f <= maxf.
Proof.
  intros f Hf Hlt.
  assert (Hb : generic_format radix2 fexp (bpow radix2 emax)).
  { apply generic_format_bpow. unfold SpecFloat.fexp, SpecFloat.emin, Prec_gt_0, Prec_lt_emax in *. lia. }
  assert (Hp : pred radix2 fexp (bpow radix2 emax) = maxf).
  { rewrite pred_bpow. unfold maxf. f_equal. f_equal.
    unfold SpecFloat.fexp, SpecFloat.emin, Prec_gt_0, Prec_lt_emax in *. lia. }
  split.
  - assert (- f <= maxf).
    { rewrite <- Hp. apply (pred_ge_gt radix2 fexp (- f) (bpow radix2 emax)); [ now apply generic_format_opp | exact Hb | ].
      apply Rabs_lt_inv in Hlt. lra. }
    lra.
  - rewrite <- Hp. apply (pred_ge_gt radix2 fexp f (bpow radix2 emax)); [ exact Hf | exact Hb | ].
    apply Rabs_lt_inv in Hlt. lra.
Qed.

Lemma xround_mono : forall m r r', r <= r' -> xle (xround m r) (xround m r').
Proof.
  intros m r r' Hr. unfold xround.
  assert (Hf := round_le radix2 fexp (round_mode m) r r' Hr).
  set (f := round radix2 fexp (round_mode m) r) in *.
  set (f' := round radix2 fexp (round_mode m) r') in *.
  assert (Ff := generic_format_round radix2 fexp (round_mode m) r). fold f in Ff.
  assert (Ff' := generic_format_round radix2 fexp (round_mode m) r'). fold f' in Ff'.
  assert (S0 : forall u, u <= 0 -> round radix2 fexp (round_mode m) u <= 0).
  { intros u Hu. rewrite <- (round_0 radix2 fexp (round_mode m)). exact (round_le radix2 fexp (round_mode m) u 0 Hu). }
  assert (S1 : forall u, 0 <= u -> 0 <= round radix2 fexp (round_mode m) u).
  { intros u Hu. rewrite <- (round_0 radix2 fexp (round_mode m)). exact (round_le radix2 fexp (round_mode m) 0 u Hu). }
  assert (Hm := maxf_pos).
  assert (Hb := bpow_gt_0 radix2 emax).
  destruct (Rlt_bool_spec (Rabs f) (bpow radix2 emax)) as [H1|H1];
    destruct (Rlt_bool_spec (Rabs f') (bpow radix2 emax)) as [H2|H2].
  - exact Hf.
  - (* f' overflows upward: r' > 0 *)
    assert (B := format_bounded f Ff H1).
    assert (0 < r').
    { destruct (Rle_or_lt r' 0) as [H|H]; auto.
      assert (f' <= 0) by now apply S0. rewrite Rabs_left1 in H2 by lra.
      apply Rabs_lt_inv in H1. lra. }
    rewrite Rlt_bool_false by lra. unfold xover.
    destruct overflow_to_inf; simpl; lra.
  - (* f overflows downward: r < 0 *)
    assert (B := format_bounded f' Ff' H2).
    assert (r < 0).
    { destruct (Rle_or_lt 0 r) as [H|H]; auto.
      assert (0 <= f) by now apply S1. rewrite Rabs_pos_eq in H1 by lra.
      apply Rabs_lt_inv in H2. lra. }
    rewrite Rlt_bool_true by lra. unfold xover.
    destruct overflow_to_inf; simpl; lra.
  - destruct (Rlt_bool_spec r 0); destruct (Rlt_bool_spec r' 0); try lra.
    + apply xle_refl.
    + unfold xover. destruct (overflow_to_inf m true), (overflow_to_inf m false); simpl; lra.
    + apply xle_refl.
Qed.

Lemma xv_finite : forall x, is_finite x = true -> xv x = XFin (B2R x).
Proof. now intros [s|s|s pl H|s mx ex H]. Qed.

Lemma sign_nonneg : forall x, is_finite x = true -> Bsign x = false -> 0 <= B2R x.
Proof.
  intros [s|s|s pl H|s mx ex H] Hf Hs; simpl in *; try lra; try discriminate.
  subst. now apply F2R_ge_0.
Qed.

Lemma sign_nonpos : forall x, is_finite x = true -> Bsign x = true -> B2R x <= 0.
Proof.
  intros [s|s|s pl H|s mx ex H] Hf Hs; simpl in *; try lra; try discriminate.
  subst. now apply F2R_le_0.
Qed.

Lemma overflow_not_nan : forall x m s, B2FF prec emax x = binary_overflow prec emax m s -> is_nan x = false.
Proof.
  intros [s'|s'|s' pl H|s' mx ex H] m s; unfold binary_overflow, BinarySingleNaN.binary_overflow;
    destruct overflow_to_inf; simpl; easy.
Qed.

Lemma xv_overflow : forall x m s, B2FF prec emax x = binary_overflow prec emax m s -> xv x = xover m s.
Proof.
  intros [s'|s'|s' pl H|s' mx ex H] m s; unfold binary_overflow, BinarySingleNaN.binary_overflow, xover;
    destruct overflow_to_inf; simpl; intros E; try discriminate; injection E; intros; subst; try easy.
  f_equal. rewrite F2R_cond_Zopp.
  assert (E' : F2R (Float radix2 (Z.pos (Z.to_pos (2 ^ prec - 1))) (emax - prec)) = maxf).
  { unfold F2R, maxf. simpl. rewrite Z2Pos.id.
    - change (2 ^ prec)%Z with (Zpower radix2 prec).
      rewrite minus_IZR, IZR_Zpower by (unfold Prec_gt_0 in Hprec; lia).
      rewrite Rmult_minus_distr_r, Rmult_1_l, <- bpow_plus. f_equal. f_equal. ring.
    - assert (2 ^ 1 <= 2 ^ prec)%Z by (apply Z.pow_le_mono_r; unfold Prec_gt_0 in Hprec; lia). lia. }
  rewrite E'. now destruct s.
Qed.

(* An overflowing sum or product is not zero, so its sign is that of the
   operands' signs. *)
Lemma round_nonzero : forall m r,
  bpow radix2 emax <= Rabs (round radix2 fexp (round_mode m) r) -> r <> 0.
Proof.
  intros m r H E. subst. rewrite round_0, Rabs_R0 in H by auto with typeclass_instances.
  assert (Hb := bpow_gt_0 radix2 emax). lra.
Qed.

Definition xplus (m : mode) (a b : xr) : option xr :=
  match a, b with
  | XNinf, XPinf | XPinf, XNinf => None
  | XNinf, _ | _, XNinf => Some XNinf
  | XPinf, _ | _, XPinf => Some XPinf
  | XFin r, XFin s => Some (xround m (r + s))
  end.

(* inf * r, -inf * r, by the sign of r; 0 * inf is NaN. *)
Definition xinf_times (s : bool) (r : R) : option xr :=
  if Req_EM_T r 0 then None
  else Some (if xorb s (Rlt_bool r 0) then XNinf else XPinf).

Definition xmult (m : mode) (a b : xr) : option xr :=
  match a, b with
  | XFin r, XFin s => Some (xround m (r * s))
  | XFin r, XPinf | XPinf, XFin r => xinf_times false r
  | XFin r, XNinf | XNinf, XFin r => xinf_times true r
  | XPinf, XPinf | XNinf, XNinf => Some XPinf
  | XPinf, XNinf | XNinf, XPinf => Some XNinf
  end.

Lemma xplus_comm : forall m a b, xplus m a b = xplus m b a.
Proof. intros m [|r|] [|s|]; simpl; try reflexivity. now rewrite Rplus_comm. Qed.

Lemma xmult_comm : forall m a b, xmult m a b = xmult m b a.
Proof. intros m [|r|] [|s|]; simpl; try reflexivity. now rewrite Rmult_comm. Qed.

Lemma xplus_mono_l : forall m a a' b r r',
  xle a a' -> xplus m a b = Some r -> xplus m a' b = Some r' -> xle r r'.
Proof.
  intros m [|u|] [|u'|] [|v|] r r'; simpl; intros H E E'; try tauto; try discriminate;
    injection E; injection E'; intros; subst; simpl; auto using xle_top, xle_bot.
  apply xround_mono. lra.
Qed.

Lemma xplus_mono_r : forall m a b b' r r',
  xle b b' -> xplus m a b = Some r -> xplus m a b' = Some r' -> xle r r'.
Proof.
  intros m a b b' r r' H E E'. rewrite xplus_comm in E, E'. exact (xplus_mono_l m b b' a r r' H E E').
Qed.

Ltac xinf_cases :=
  unfold xinf_times in *;
  repeat match goal with
  | H : context [Req_EM_T ?u 0] |- _ => destruct (Req_EM_T u 0)
  | H : context [Rlt_bool ?u 0] |- _ => destruct (Rlt_bool_spec u 0)
  end; simpl in *; try discriminate.

(* With b >= 0, a product is nondecreasing in a; with b <= 0, nonincreasing. *)
Lemma xmult_mono_l : forall m a a' b r r', xle (XFin 0) b ->
  xle a a' -> xmult m a b = Some r -> xmult m a' b = Some r' -> xle r r'.
Proof.
  intros m [|u|] [|u'|] [|v|] r r' Hb; simpl in Hb; try tauto; simpl; intros H E E'; try tauto;
    xinf_cases; injection E; injection E'; intros; subst; simpl; auto using xle_top, xle_bot; try lra.
  apply xround_mono. now apply Rmult_le_compat_r.
Qed.

Lemma xmult_anti_l : forall m a a' b r r', xle b (XFin 0) ->
  xle a a' -> xmult m a b = Some r -> xmult m a' b = Some r' -> xle r' r.
Proof.
  intros m [|u|] [|u'|] [|v|] r r' Hb; simpl in Hb; try tauto; simpl; intros H E E'; try tauto;
    xinf_cases; injection E; injection E'; intros; subst; simpl; auto using xle_top, xle_bot; try lra.
  apply xround_mono. nra.
Qed.

Section Operations.

Variable nan2 : float -> float -> { x : float | is_nan x = true }.

Let Bplus := Bplus prec emax Hprec Hmax nan2.
Let Bmult := Bmult prec emax Hprec Hmax nan2.

(* The operation as the extended reals give it: NaN exactly when they give
   none, and otherwise their value. *)
Definition agrees (z : float) (v : option xr) : Prop :=
  match v with
  | None => is_nan z = true
  | Some r => is_nan z = false /\ xv z = r
  end.

Lemma Bplus_finite : forall m x y, is_finite x = true -> is_finite y = true ->
  agrees (Bplus m x y) (xplus m (xv x) (xv y)).
Proof.
  intros m x y Fx Fy. rewrite (xv_finite x Fx), (xv_finite y Fy). simpl. unfold xround.
  generalize (Bplus_correct prec emax Hprec Hmax nan2 m x y Fx Fy). fold Bplus.
  case Rlt_bool_spec; intros Hc H.
  - destruct H as [H1 [H2 _]]. rewrite (xv_finite _ H2), H1. split; [ | easy ].
    destruct (Bplus m x y); easy.
  - destruct H as [H1 H2]. split; [ now apply overflow_not_nan with m (Bsign x) | ].
    rewrite (xv_overflow _ _ _ H1). f_equal.
    assert (Z := round_nonzero m _ Hc).
    destruct (Bsign x) eqn:Sx.
    + assert (B2R x <= 0) by now apply sign_nonpos.
      assert (B2R y <= 0) by (apply sign_nonpos; auto; congruence).
      rewrite Rlt_bool_true; [ easy | lra ].
    + assert (0 <= B2R x) by now apply sign_nonneg.
      assert (0 <= B2R y) by (apply sign_nonneg; auto; congruence).
      rewrite Rlt_bool_false; [ easy | lra ].
Qed.

Lemma Bmult_finite : forall m x y, is_finite x = true -> is_finite y = true ->
  agrees (Bmult m x y) (xmult m (xv x) (xv y)).
Proof.
  intros m x y Fx Fy. rewrite (xv_finite x Fx), (xv_finite y Fy). simpl. unfold xround.
  generalize (Bmult_correct prec emax Hprec Hmax nan2 m x y). fold Bmult.
  case Rlt_bool_spec; intros Hc H.
  - destruct H as [H1 [H2 _]]. rewrite Fx, Fy in H2. rewrite (xv_finite _ H2), H1. split; [ | easy ].
    destruct (Bmult m x y); easy.
  - split; [ now apply overflow_not_nan with m (xorb (Bsign x) (Bsign y)) | ].
    rewrite (xv_overflow _ _ _ H). f_equal.
    assert (Z := round_nonzero m _ Hc).
    destruct (Bsign x) eqn:Sx, (Bsign y) eqn:Sy;
      generalize (sign_nonneg x Fx) (sign_nonpos x Fx) (sign_nonneg y Fy) (sign_nonpos y Fy);
      intros A B C D; simpl.
    + assert (B2R x <= 0) by auto. assert (B2R y <= 0) by auto.
      assert (B2R x * B2R y <> 0) by auto.
      rewrite Rlt_bool_false; [ easy | nra ].
    + assert (B2R x <= 0) by auto. assert (0 <= B2R y) by auto.
      assert (B2R x * B2R y <> 0) by auto.
      rewrite Rlt_bool_true; [ easy | nra ].
    + assert (0 <= B2R x) by auto. assert (B2R y <= 0) by auto.
      assert (B2R x * B2R y <> 0) by auto.
      rewrite Rlt_bool_true; [ easy | nra ].
    + assert (0 <= B2R x) by auto. assert (0 <= B2R y) by auto.
      assert (B2R x * B2R y <> 0) by auto.
      rewrite Rlt_bool_false; [ easy | nra ].
Qed.

Lemma finite_value : forall s mx ex H,
  B2R (B754_finite prec emax s mx ex H) <> 0 /\
  Rlt_bool (B2R (B754_finite prec emax s mx ex H)) 0 = s.
Proof.
  intros s mx ex H. destruct s; simpl.
  - assert (F2R (Float radix2 (Z.neg mx) ex) < 0) by now apply F2R_lt_0.
    split; [ lra | now apply Rlt_bool_true ].
  - assert (0 < F2R (Float radix2 (Z.pos mx) ex)) by now apply F2R_gt_0.
    split; [ lra | apply Rlt_bool_false; lra ].
Qed.

Ltac special_values :=
  repeat match goal with
  | |- context [Req_EM_T ?u 0] => destruct (Req_EM_T u 0)
  end;
  simpl; try match goal with
  | |- is_nan (build_nan _ _ _) = true => apply is_nan_build_nan
  | _ => idtac
  end; try easy.

Lemma Bplus_agrees : forall m x y, is_nan x = false -> is_nan y = false ->
  agrees (Bplus m x y) (xplus m (xv x) (xv y)).
Proof.
  intros m x y Nx Ny.
  destruct x as [sx|sx|sx plx Hx|sx mx ex Hx]; try discriminate;
    destruct y as [sy|sy|sy ply Hy|sy my ey Hy]; try discriminate;
    try (apply Bplus_finite; reflexivity);
    destruct sx; try destruct sy; unfold Bplus; simpl; special_values.
Qed.

Lemma Bmult_agrees : forall m x y, is_nan x = false -> is_nan y = false ->
  agrees (Bmult m x y) (xmult m (xv x) (xv y)).
Proof.
  intros m x y Nx Ny.
  destruct x as [sx|sx|sx plx Hx|sx mx ex Hx]; try discriminate;
    destruct y as [sy|sy|sy ply Hy|sy my ey Hy]; try discriminate;
    try (apply Bmult_finite; reflexivity);
    unfold xv, Bmult, xmult, xinf_times;
    try (destruct (finite_value sx mx ex Hx) as [Z S]);
    try (destruct (finite_value sy my ey Hy) as [Z S]);
    destruct sx; try destruct sy; simpl in *;
    repeat match goal with
    | |- context [Req_EM_T ?u 0] => destruct (Req_EM_T u 0); try contradiction
    end;
    try rewrite S; simpl; try apply is_nan_build_nan; try easy;
    try (destruct Rlt_bool; easy).
Qed.

Lemma Bplus_nan : forall m x y, is_nan x = true \/ is_nan y = true -> is_nan (Bplus m x y) = true.
Proof.
  intros m [sx|sx|sx plx Hx|sx mx ex Hx] [sy|sy|sy ply Hy|sy my ey Hy] [H|H]; try discriminate;
    unfold Bplus; simpl; try apply is_nan_build_nan; destruct sx; try destruct sy; simpl; easy.
Qed.

Lemma Bmult_nan : forall m x y, is_nan x = true \/ is_nan y = true -> is_nan (Bmult m x y) = true.
Proof.
  intros m [sx|sx|sx plx Hx|sx mx ex Hx] [sy|sy|sy ply Hy|sy my ey Hy] [H|H]; try discriminate;
    unfold Bmult; simpl; try apply is_nan_build_nan; destruct sx; try destruct sy; simpl; easy.
Qed.

End Operations.

(* A value of the format with nothing strictly between it and its
   successor. *)
Lemma succ_split : forall mid x, is_finite mid = true -> is_nan x = false ->
  xle (xv x) (xv mid) \/ xle (xv (Bsucc prec emax Hprec Hmax mid)) (xv x).
Proof.
  intros mid x Fm Nx. rewrite (xv_finite mid Fm).
  destruct (is_finite x) eqn:Fx.
  2: { destruct x as [s|[|]|s pl H|s mx ex H]; try discriminate; [ left; exact I | right; apply xle_top ]. }
  rewrite (xv_finite x Fx). simpl.
  destruct (Rle_or_lt (B2R x) (B2R mid)) as [Hle|Hlt]; [ now left | right ].
  assert (Hs := succ_le_lt radix2 fexp _ _ (generic_format_B2R _ _ mid) (generic_format_B2R _ _ x) Hlt).
  generalize (Bsucc_correct prec emax Hprec Hmax mid Fm); case Rlt_bool_spec; intros Hb H'.
  - destruct H' as [H1 [H2 _]]. rewrite (xv_finite _ H2), H1. exact Hs.
  - generalize (abs_B2R_lt_emax prec emax x); intros Ha; apply Rabs_lt_inv in Ha; lra.
Qed.

Lemma sign_value : forall x, is_finite x = true -> B2R x <> 0 -> Rlt_bool (B2R x) 0 = Bsign x.
Proof.
  intros x Fx Z. destruct (Bsign x) eqn:S.
  - apply Rlt_bool_true. assert (B2R x <= 0) by now apply sign_nonpos. lra.
  - apply Rlt_bool_false. now apply sign_nonneg.
Qed.

(* A number other than zero is the only float of its value. *)
Lemma xv_inj : forall u v, is_nan u = false -> is_nan v = false -> xv u = xv v -> xv u <> XFin 0 -> u = v.
Proof.
  intros [su|su|su plu Hu|su mu eu Hu] [sv|sv|sv plv Hv|sv mv ev Hv] Nu Nv E Z;
    try discriminate; simpl in *; try (destruct su; destruct sv; simpl in *; congruence);
    try (destruct su; discriminate); try (destruct sv; discriminate); try congruence.
  injection E; intros E'. apply B2R_inj; easy.
Qed.

Lemma xv_nonzero : forall u, is_nan u = false ->
  match u with B754_zero _ _ _ => false | _ => true end = true -> xv u <> XFin 0.
Proof.
  intros [s|s|s pl H|s mx ex H] N Z; try discriminate; simpl.
  - destruct s; discriminate.
  - intros E. injection E. apply (finite_value s mx ex H).
Qed.

End Format.

Arguments xv {prec emax}.
Arguments agrees {prec emax}.

(* Binary64 from here on: the operations of Flocq.IEEE754.Bits. *)
Notation xv64 := (@xv 53 1024).
Notation xv32 := (@xv 24 128).

Definition zero : binary64 := B754_zero 53 1024 false.

Definition plus_mono_l := xplus_mono_l 53 1024 eq_refl eq_refl.
Definition plus_mono_r := xplus_mono_r 53 1024 eq_refl eq_refl.
Definition mult_mono_l := xmult_mono_l 53 1024 eq_refl eq_refl.
Definition mult_anti_l := xmult_anti_l 53 1024 eq_refl eq_refl.

Lemma b64_plus_agrees : forall m x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  agrees (b64_plus m x y) (xplus 53 1024 m (xv64 x) (xv64 y)).
Proof. intros. now apply Bplus_agrees. Qed.

Lemma b64_mult_agrees : forall m x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  agrees (b64_mult m x y) (xmult 53 1024 m (xv64 x) (xv64 y)).
Proof. intros. now apply Bmult_agrees. Qed.

(* Comparisons that Coq computes, exact on numbers and infinities. *)
Definition fleb (x y : binary64) : bool :=
  match Bcompare 53 1024 x y with Some Lt | Some Eq => true | _ => false end.

Lemma fleb_xle : forall x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  fleb x y = true <-> xle (xv64 x) (xv64 y).
Proof.
  intros x y Nx Ny.
  destruct (is_finite 53 1024 x) eqn:Fx, (is_finite 53 1024 y) eqn:Fy.
  - unfold fleb. rewrite (Bcompare_correct _ _ x y Fx Fy), (xv_finite _ _ x Fx), (xv_finite _ _ y Fy).
    simpl. destruct (Rcompare_spec (B2R 53 1024 x) (B2R 53 1024 y)); split; intros; try easy; lra.
  - destruct y as [sy|[|]|sy ply Hy|sy my ey Hy]; try discriminate;
      destruct x as [sx|sx|sx plx Hx|sx mx ex Hx]; try discriminate; simpl; easy.
  - destruct x as [sx|[|]|sx plx Hx|sx mx ex Hx]; try discriminate;
      destruct y as [sy|sy|sy ply Hy|sy my ey Hy]; try discriminate; simpl; easy.
  - destruct x as [sx|[|]|sx plx Hx|sx mx ex Hx]; try discriminate;
      destruct y as [sy|[|]|sy ply Hy|sy my ey Hy]; try discriminate; simpl; easy.
Qed.

Definition is_ninf (x : binary64) : bool :=
  match x with B754_infinity _ _ true => true | _ => false end.
Definition is_pinf (x : binary64) : bool :=
  match x with B754_infinity _ _ false => true | _ => false end.

Lemma xle_ninf : forall x, xle (xv64 x) XNinf -> is_ninf x = true.
Proof. intros [s|[|]|s pl H|s mx ex H]; simpl; easy. Qed.

Lemma xle_pinf : forall x, xle XPinf (xv64 x) -> is_pinf x = true.
Proof. intros [s|[|]|s pl H|s mx ex H]; simpl; easy. Qed.

(* Intervals of binary64 values: every value NaN, or every value a number
   between two ends. *)
Inductive ival := INaN | IRange (lo hi : binary64).

Definition in_ival (x : binary64) (I : ival) : Prop :=
  match I with
  | INaN => is_nan 53 1024 x = true
  | IRange lo hi => is_nan 53 1024 x = false /\ xle (xv64 lo) (xv64 x) /\ xle (xv64 x) (xv64 hi)
  end.

Definition numbers (lo hi : binary64) : bool := negb (is_nan 53 1024 lo || is_nan 53 1024 hi).
Definition point (lo hi : binary64) : bool := fleb lo hi && fleb hi lo.

Definition iplus (m : mode) (A B : ival) : option ival :=
  match A, B with
  | INaN, _ | _, INaN => Some INaN
  | IRange al ah, IRange bl bh =>
      if negb (numbers al ah && numbers bl bh) then None
      else if point al ah && point bl bh && is_nan 53 1024 (b64_plus m al bl) then Some INaN
      else if (is_ninf al && is_pinf bh) || (is_pinf ah && is_ninf bl) then None
      else Some (IRange (b64_plus m al bl) (b64_plus m ah bh))
  end.

Definition fmin (x y : binary64) : binary64 := if fleb x y then x else y.
Definition fmax (x y : binary64) : binary64 := if fleb x y then y else x.

Definition has_inf (lo hi : binary64) : bool := is_ninf lo || is_pinf hi.
Definition has_zero (lo hi : binary64) : bool := fleb lo zero && fleb zero hi.

Definition imult (m : mode) (A B : ival) : option ival :=
  match A, B with
  | INaN, _ | _, INaN => Some INaN
  | IRange al ah, IRange bl bh =>
      if negb (numbers al ah && numbers bl bh) then None
      else if point al ah && point bl bh && is_nan 53 1024 (b64_mult m al bl) then Some INaN
      else if (has_inf al ah && has_zero bl bh) || (has_zero al ah && has_inf bl bh) then None
      else
        let c1 := b64_mult m al bl in let c2 := b64_mult m al bh in
        let c3 := b64_mult m ah bl in let c4 := b64_mult m ah bh in
        Some (IRange (fmin (fmin c1 c2) (fmin c3 c4)) (fmax (fmax c1 c2) (fmax c3 c4)))
  end.

Lemma in_range_numbers : forall x lo hi, in_ival x (IRange lo hi) -> numbers lo hi = true ->
  is_nan 53 1024 lo = false /\ is_nan 53 1024 hi = false /\ is_nan 53 1024 x = false.
Proof.
  intros x lo hi [Nx _] H. unfold numbers in H.
  destruct (is_nan 53 1024 lo), (is_nan 53 1024 hi); easy.
Qed.

Lemma in_point : forall x lo hi, in_ival x (IRange lo hi) -> numbers lo hi = true -> point lo hi = true ->
  xv64 x = xv64 lo.
Proof.
  intros x lo hi Hx Hn Hp. destruct (in_range_numbers x lo hi Hx Hn) as [Nl [Nh Nx]].
  destruct Hx as [_ [H1 H2]]. unfold point in Hp. apply andb_prop in Hp. destruct Hp as [_ Hp].
  apply fleb_xle in Hp; auto. apply xle_antisym; auto. now apply xle_trans with (xv64 hi).
Qed.

Lemma agrees_some : forall z v, agrees z v -> is_nan 53 1024 z = false -> exists r, v = Some r /\ xv64 z = r.
Proof. intros z [r|] H N; simpl in H. exists r. split; [ easy | apply H ]. congruence. Qed.

Lemma iplus_sound : forall m a b A B I, in_ival a A -> in_ival b B -> iplus m A B = Some I ->
  in_ival (b64_plus m a b) I.
Proof.
  intros m a b [|al ah] [|bl bh] I Ha Hb E; simpl in E;
    try (injection E; intros; subst; simpl; apply Bplus_nan; auto; fail).
  destruct (numbers al ah && numbers bl bh) eqn:Hn; [ | discriminate ]. simpl in E.
  apply andb_prop in Hn. destruct Hn as [Hna Hnb].
  destruct (in_range_numbers a al ah Ha Hna) as [Nal [Nah Na]].
  destruct (in_range_numbers b bl bh Hb Hnb) as [Nbl [Nbh Nb]].
  destruct (point al ah && point bl bh && is_nan 53 1024 (b64_plus m al bl)) eqn:Hp.
  { (* single operands whose sum is NaN *)
    injection E; intros; subst. simpl.
    apply andb_prop in Hp. destruct Hp as [Hp Hnan]. apply andb_prop in Hp. destruct Hp as [Hpa Hpb].
    generalize (b64_plus_agrees m a b Na Nb). rewrite (in_point a al ah Ha Hna Hpa), (in_point b bl bh Hb Hnb Hpb).
    generalize (b64_plus_agrees m al bl Nal Nbl). destruct xplus; simpl; [ | easy ]. intros [H _]. congruence. }
  destruct ((is_ninf al && is_pinf bh) || (is_pinf ah && is_ninf bl)) eqn:Hi; [ discriminate | ].
  injection E; intros; subst. clear E Hp.
  destruct Ha as [_ [Ha1 Ha2]]. destruct Hb as [_ [Hb1 Hb2]].
  (* No sum in the box is inf - inf. *)
  assert (Box : forall u w, xle (xv64 al) u -> xle u (xv64 ah) -> xle (xv64 bl) w -> xle w (xv64 bh) ->
                  xplus 53 1024 m u w <> None).
  { intros [|u|] [|w|] H1 H2 H3 H4; simpl; try easy.
    - apply xle_ninf in H1. apply xle_pinf in H4. rewrite H1, H4 in Hi. easy.
    - apply xle_pinf in H2. apply xle_ninf in H3. rewrite H2, H3 in Hi.
      destruct (is_ninf al && is_pinf bh); easy. }
  assert (Some_of : forall u w, xle (xv64 al) u -> xle u (xv64 ah) -> xle (xv64 bl) w -> xle w (xv64 bh) ->
                      exists r, xplus 53 1024 m u w = Some r).
  { intros u w H1 H2 H3 H4. destruct (xplus 53 1024 m u w) eqn:X; [ now exists x | ].
    now destruct (Box u w H1 H2 H3 H4). }
  assert (Rl := xle_refl (xv64 al)). assert (Rh := xle_refl (xv64 ah)).
  assert (Rbl := xle_refl (xv64 bl)). assert (Rbh := xle_refl (xv64 bh)).
  assert (Al := xle_trans _ _ _ Ha1 Ha2). assert (Bl := xle_trans _ _ _ Hb1 Hb2).
  destruct (Some_of _ _ Rl Al Rbl Bl) as [r1 E1].
  destruct (Some_of _ _ Ha1 Ha2 Rbl Bl) as [r2 E2].
  destruct (Some_of _ _ Ha1 Ha2 Hb1 Hb2) as [r3 E3].
  destruct (Some_of _ _ Ha1 Ha2 Bl Rbh) as [r4 E4].
  destruct (Some_of _ _ Al Rh Bl Rbh) as [r5 E5].
  generalize (b64_plus_agrees m a b Na Nb) (b64_plus_agrees m al bl Nal Nbl) (b64_plus_agrees m ah bh Nah Nbh).
  rewrite E3, E1, E5. intros [N3 V3] [N1 V1] [N5 V5].
  split; [ exact N3 | rewrite V1, V3, V5; split ].
  - apply xle_trans with r2. now apply (plus_mono_l m _ _ _ _ _ Ha1 E1 E2).
    now apply (plus_mono_r m _ _ _ _ _ Hb1 E2 E3).
  - apply xle_trans with r4. now apply (plus_mono_r m _ _ _ _ _ Hb2 E3 E4).
    now apply (plus_mono_l m _ _ _ _ _ Ha2 E4 E5).
Qed.

(* A product of a box lies between two of its corner products. *)
Lemma xmult_corners : forall m al ah bl bh a b r,
  xle al a -> xle a ah -> xle bl b -> xle b bh ->
  (forall u w, xle al u -> xle u ah -> xle bl w -> xle w bh -> exists r, xmult 53 1024 m u w = Some r) ->
  xmult 53 1024 m a b = Some r ->
  (exists c d cr, (c = al \/ c = ah) /\ (d = bl \/ d = bh) /\ xmult 53 1024 m c d = Some cr /\ xle cr r) /\
  (exists c d cr, (c = al \/ c = ah) /\ (d = bl \/ d = bh) /\ xmult 53 1024 m c d = Some cr /\ xle r cr).
Proof.
  intros m al ah bl bh a b r H1 H2 H3 H4 Box E.
  assert (Al := xle_trans _ _ _ H1 H2). assert (Bl := xle_trans _ _ _ H3 H4).
  assert (R1 := xle_refl al). assert (R2 := xle_refl ah). assert (R3 := xle_refl bl). assert (R4 := xle_refl bh).
  (* the product at (c, b) for an end c, and at (c, d) for ends c, d *)
  destruct (Box al b R1 Al H3 H4) as [rlb Elb]. destruct (Box ah b Al R2 H3 H4) as [rhb Ehb].
  destruct (Box al bl R1 Al R3 Bl) as [r11 E11]. destruct (Box al bh R1 Al Bl R4) as [r12 E12].
  destruct (Box ah bl Al R2 R3 Bl) as [r21 E21]. destruct (Box ah bh Al R2 Bl R4) as [r22 E22].
  assert (C : forall c rc r1 r2, xmult 53 1024 m c b = Some rc -> xmult 53 1024 m c bl = Some r1 ->
                xmult 53 1024 m c bh = Some r2 ->
                (xle r1 rc /\ xle rc r2) \/ (xle r2 rc /\ xle rc r1)).
  { intros c rc r1 r2 Ec Ec1 Ec2. rewrite xmult_comm in Ec, Ec1, Ec2.
    destruct (xle_total (XFin 0) c) as [Hc|Hc].
    - left. split; [ now apply (mult_mono_l m _ _ _ _ _ Hc H3 Ec1 Ec)
                   | now apply (mult_mono_l m _ _ _ _ _ Hc H4 Ec Ec2) ].
    - right. split; [ now apply (mult_anti_l m _ _ _ _ _ Hc H4 Ec Ec2)
                    | now apply (mult_anti_l m _ _ _ _ _ Hc H3 Ec1 Ec) ]. }
  destruct (xle_total (XFin 0) b) as [Hb|Hb].
  - assert (L : xle rlb r) by now apply (mult_mono_l m _ _ _ _ _ Hb H1 Elb E).
    assert (U : xle r rhb) by now apply (mult_mono_l m _ _ _ _ _ Hb H2 E Ehb).
    split.
    + destruct (C al rlb r11 r12 Elb E11 E12) as [[C1 _]|[C1 _]].
      * exists al, bl, r11. repeat split; auto. now apply xle_trans with rlb.
      * exists al, bh, r12. repeat split; auto. now apply xle_trans with rlb.
    + destruct (C ah rhb r21 r22 Ehb E21 E22) as [[_ C1]|[_ C1]].
      * exists ah, bh, r22. repeat split; auto. now apply xle_trans with rhb.
      * exists ah, bl, r21. repeat split; auto. now apply xle_trans with rhb.
  - assert (L : xle rhb r) by now apply (mult_anti_l m _ _ _ _ _ Hb H2 E Ehb).
    assert (U : xle r rlb) by now apply (mult_anti_l m _ _ _ _ _ Hb H1 Elb E).
    split.
    + destruct (C ah rhb r21 r22 Ehb E21 E22) as [[C1 _]|[C1 _]].
      * exists ah, bl, r21. repeat split; auto. now apply xle_trans with rhb.
      * exists ah, bh, r22. repeat split; auto. now apply xle_trans with rhb.
    + destruct (C al rlb r11 r12 Elb E11 E12) as [[_ C1]|[_ C1]].
      * exists al, bh, r12. repeat split; auto. now apply xle_trans with rlb.
      * exists al, bl, r11. repeat split; auto. now apply xle_trans with rlb.
Qed.

Lemma fmin_le : forall x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  is_nan 53 1024 (fmin x y) = false /\ xle (xv64 (fmin x y)) (xv64 x) /\ xle (xv64 (fmin x y)) (xv64 y).
Proof.
  intros x y Nx Ny. unfold fmin. destruct (fleb x y) eqn:H.
  - apply fleb_xle in H; auto. repeat split; auto using xle_refl.
  - destruct (xle_total (xv64 x) (xv64 y)) as [H'|H']; [ apply fleb_xle in H'; auto; congruence | ].
    repeat split; auto using xle_refl.
Qed.

Lemma fmax_ge : forall x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  is_nan 53 1024 (fmax x y) = false /\ xle (xv64 x) (xv64 (fmax x y)) /\ xle (xv64 y) (xv64 (fmax x y)).
Proof.
  intros x y Nx Ny. unfold fmax. destruct (fleb x y) eqn:H.
  - apply fleb_xle in H; auto. repeat split; auto using xle_refl.
  - destruct (xle_total (xv64 x) (xv64 y)) as [H'|H']; [ apply fleb_xle in H'; auto; congruence | ].
    repeat split; auto using xle_refl.
Qed.

Lemma imult_sound : forall m a b A B I, in_ival a A -> in_ival b B -> imult m A B = Some I ->
  in_ival (b64_mult m a b) I.
Proof.
  intros m a b [|al ah] [|bl bh] I Ha Hb E; simpl in E;
    try (injection E; intros; subst; simpl; apply Bmult_nan; auto; fail).
  destruct (numbers al ah && numbers bl bh) eqn:Hn; [ | discriminate ]. simpl in E.
  apply andb_prop in Hn. destruct Hn as [Hna Hnb].
  destruct (in_range_numbers a al ah Ha Hna) as [Nal [Nah Na]].
  destruct (in_range_numbers b bl bh Hb Hnb) as [Nbl [Nbh Nb]].
  destruct (point al ah && point bl bh && is_nan 53 1024 (b64_mult m al bl)) eqn:Hp.
  { injection E; intros; subst. simpl.
    apply andb_prop in Hp. destruct Hp as [Hp Hnan]. apply andb_prop in Hp. destruct Hp as [Hpa Hpb].
    generalize (b64_mult_agrees m a b Na Nb). rewrite (in_point a al ah Ha Hna Hpa), (in_point b bl bh Hb Hnb Hpb).
    generalize (b64_mult_agrees m al bl Nal Nbl). destruct xmult; simpl; [ | easy ]. intros [H _]. congruence. }
  destruct ((has_inf al ah && has_zero bl bh) || (has_zero al ah && has_inf bl bh)) eqn:Hi; [ discriminate | ].
  injection E; intros; subst. clear E Hp.
  destruct Ha as [_ [Ha1 Ha2]]. destruct Hb as [_ [Hb1 Hb2]].
  assert (Nz : is_nan 53 1024 zero = false) by reflexivity.
  (* An interval holds an infinity only if an end is one, and holds 0 only
     if its ends are on either side of 0. *)
  assert (Inf : forall lo hi u, xle (xv64 lo) u -> xle u (xv64 hi) -> (u = XNinf \/ u = XPinf) ->
                  has_inf lo hi = true).
  { intros lo hi u H1 H2 [-> | ->]; unfold has_inf.
    - now rewrite (xle_ninf lo H1).
    - rewrite (xle_pinf hi H2). apply orb_true_r. }
  assert (Zero : forall lo hi, is_nan 53 1024 lo = false -> is_nan 53 1024 hi = false ->
                   xle (xv64 lo) (XFin 0) -> xle (XFin 0) (xv64 hi) -> has_zero lo hi = true).
  { intros lo hi Nl Nh H1 H2. unfold has_zero. apply andb_true_intro.
    split; apply fleb_xle; auto; simpl; rewrite Rmult_0_l; auto. }
  assert (Box : forall u w, xle (xv64 al) u -> xle u (xv64 ah) -> xle (xv64 bl) w -> xle w (xv64 bh) ->
                  exists r, xmult 53 1024 m u w = Some r).
  { intros u w H1 H2 H3 H4. destruct (xmult 53 1024 m u w) eqn:X; [ now exists x | exfalso ].
    destruct u as [|u|], w as [|w|]; simpl in X; try discriminate; unfold xinf_times in X;
      destruct (Req_EM_T _ 0) as [Z|Z]; try discriminate; subst.
    all: try (rewrite (Inf al ah XNinf H1 H2 (or_introl eq_refl)), (Zero bl bh Nbl Nbh H3 H4) in Hi; discriminate).
    all: try (rewrite (Inf al ah XPinf H1 H2 (or_intror eq_refl)), (Zero bl bh Nbl Nbh H3 H4) in Hi; discriminate).
    all: try (rewrite (Inf bl bh XNinf H3 H4 (or_introl eq_refl)), (Zero al ah Nal Nah H1 H2), orb_true_r in Hi;
              discriminate).
    all: rewrite (Inf bl bh XPinf H3 H4 (or_intror eq_refl)), (Zero al ah Nal Nah H1 H2), orb_true_r in Hi;
      discriminate. }
  assert (Rl := xle_refl (xv64 al)). assert (Rh := xle_refl (xv64 ah)).
  assert (Rbl := xle_refl (xv64 bl)). assert (Rbh := xle_refl (xv64 bh)).
  assert (Al := xle_trans _ _ _ Ha1 Ha2). assert (Bl := xle_trans _ _ _ Hb1 Hb2).
  destruct (Box _ _ Ha1 Ha2 Hb1 Hb2) as [r Er].
  generalize (b64_mult_agrees m a b Na Nb). rewrite Er. intros [Nr Vr].
  (* each corner: a number, its value the product of the ends' values *)
  assert (Corner : forall c d, (c = al \/ c = ah) -> (d = bl \/ d = bh) ->
            exists cr, xmult 53 1024 m (xv64 c) (xv64 d) = Some cr /\
                       is_nan 53 1024 (b64_mult m c d) = false /\ xv64 (b64_mult m c d) = cr).
  { intros c d Hc Hd.
    assert (Nc : is_nan 53 1024 c = false) by (destruct Hc; subst; auto).
    assert (Nd : is_nan 53 1024 d = false) by (destruct Hd; subst; auto).
    assert (B : exists r, xmult 53 1024 m (xv64 c) (xv64 d) = Some r)
      by (apply Box; destruct Hc, Hd; subst; auto).
    destruct B as [cr Ec]. exists cr. split; [ exact Ec | ].
    generalize (b64_mult_agrees m c d Nc Nd). now rewrite Ec. }
  destruct (Corner al bl (or_introl eq_refl) (or_introl eq_refl)) as [c1 [_ [N1 V1]]].
  destruct (Corner al bh (or_introl eq_refl) (or_intror eq_refl)) as [c2 [_ [N2 V2]]].
  destruct (Corner ah bl (or_intror eq_refl) (or_introl eq_refl)) as [c3 [_ [N3 V3]]].
  destruct (Corner ah bh (or_intror eq_refl) (or_intror eq_refl)) as [c4 [_ [N4 V4]]].
  destruct (fmin_le _ _ N1 N2) as [Nm12 [M1 M2]]. destruct (fmin_le _ _ N3 N4) as [Nm34 [M3 M4]].
  destruct (fmin_le _ _ Nm12 Nm34) as [_ [M12 M34]].
  destruct (fmax_ge _ _ N1 N2) as [Nx12 [X1 X2]]. destruct (fmax_ge _ _ N3 N4) as [Nx34 [X3 X4]].
  destruct (fmax_ge _ _ Nx12 Nx34) as [_ [X12 X34]].
  split; [ exact Nr | ].
  destruct (xmult_corners m _ _ _ _ _ _ r Ha1 Ha2 Hb1 Hb2 Box Er) as [[c [d [cr [Hc [Hd [Ec Lc]]]]]]
                                                                    [c' [d' [cr' [Hc' [Hd' [Ec' Lc']]]]]]].
  rewrite Vr. split.
  - apply xle_trans with cr; [ | exact Lc ].
    destruct Hc, Hd; subst c d.
    + generalize (b64_mult_agrees m al bl Nal Nbl). rewrite Ec. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact M12 | exact M1 ].
    + generalize (b64_mult_agrees m al bh Nal Nbh). rewrite Ec. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact M12 | exact M2 ].
    + generalize (b64_mult_agrees m ah bl Nah Nbl). rewrite Ec. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact M34 | exact M3 ].
    + generalize (b64_mult_agrees m ah bh Nah Nbh). rewrite Ec. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact M34 | exact M4 ].
  - apply xle_trans with cr'; [ exact Lc' | ].
    destruct Hc', Hd'; subst c' d'.
    + generalize (b64_mult_agrees m al bl Nal Nbl). rewrite Ec'. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact X1 | exact X12 ].
    + generalize (b64_mult_agrees m al bh Nal Nbh). rewrite Ec'. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact X2 | exact X12 ].
    + generalize (b64_mult_agrees m ah bl Nah Nbl). rewrite Ec'. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact X3 | exact X34 ].
    + generalize (b64_mult_agrees m ah bh Nah Nbh). rewrite Ec'. intros [_ E0]. rewrite <- E0.
      eapply xle_trans; [ exact X4 | exact X34 ].
Qed.

(* The conversion to binary32, as the claims' file proves it. *)
Definition conv_spec (conv : mode -> binary64 -> binary32) : Prop :=
  (forall m x, is_finite 53 1024 x = true ->
   let r := round radix2 (FLT_exp (3 - 128 - 24) 24) (round_mode m) (B2R 53 1024 x) in
   if Rlt_bool (Rabs r) (bpow radix2 128) then
     B2R 24 128 (conv m x) = r /\ is_finite 24 128 (conv m x) = true /\
     Bsign 24 128 (conv m x) = Bsign 53 1024 x
   else B2FF 24 128 (conv m x) = binary_overflow 24 128 m (Bsign 53 1024 x)) /\
  (forall m s, conv m (B754_infinity 53 1024 s) = B754_infinity 24 128 s) /\
  (forall m x, is_nan 53 1024 x = true -> is_nan 24 128 (conv m x) = true).

Definition xconv (m : mode) (a : xr) : xr :=
  match a with XFin r => xround 24 128 m r | _ => a end.

Lemma conv_agrees : forall conv m x, conv_spec conv -> is_nan 53 1024 x = false ->
  is_nan 24 128 (conv m x) = false /\ xv32 (conv m x) = xconv m (xv64 x).
Proof.
  intros conv m x [Hf [Hi _]] Nx.
  destruct (is_finite 53 1024 x) eqn:Fx.
  - rewrite (xv_finite _ _ x Fx). simpl. unfold xround.
    generalize (Hf m x Fx). cbv zeta.
    change (FLT_exp (3 - 128 - 24) 24) with (SpecFloat.fexp 24 128).
    case Rlt_bool_spec; intros Hc H.
    + destruct H as [H1 [H2 _]]. split; [ destruct (conv m x); easy | ].
      rewrite (xv_finite _ _ _ H2), H1. reflexivity.
    + split; [ now apply overflow_not_nan with m (Bsign 53 1024 x) | ].
      rewrite (xv_overflow 24 128 eq_refl _ _ _ H). f_equal.
      assert (Z : B2R 53 1024 x <> 0).
      { intros E. rewrite E, round_0, Rabs_R0 in Hc by auto with typeclass_instances.
        generalize (bpow_gt_0 radix2 128). lra. }
      symmetry. now apply sign_value.
  - destruct x as [s|[|]|s pl H|s mx ex H]; try discriminate; rewrite Hi; easy.
Qed.

Lemma xconv_mono : forall m a b, xle a b -> xle (xconv m a) (xconv m b).
Proof.
  intros m [|r|] [|s|] H; simpl in *; try tauto; auto using xle_top, xle_bot.
  now apply xround_mono.
Qed.

Lemma bits_of_b32_inj : forall u v, bits_of_b32 u = bits_of_b32 v -> u = v.
Proof.
  intros u v H. apply (f_equal (binary_float_of_bits 23 8 eq_refl eq_refl eq_refl)) in H.
  now rewrite 2!binary_float_of_bits_of_binary_float in H.
Qed.

(* What a claim states of a binary32 result: a NaN, or these bits. *)
Inductive claim := Result_NaN | Result_bits (w : Z).

Definition holds (c : claim) (r : binary32) : Prop :=
  match c with
  | Result_NaN => is_nan 24 128 r = true
  | Result_bits w => bits_of_b32 r = w
  end.

Definition nonzero32 (r : binary32) : bool := match r with B754_zero _ _ _ => false | _ => true end.

(* An enclosure gives the claim: NaN throughout, or two ends whose
   conversions are the claim's nonzero value. *)
Definition gives (conv : mode -> binary64 -> binary32) (m : mode) (I : ival) (c : claim) : bool :=
  match c, I with
  | Result_NaN, INaN => true
  | Result_bits w, IRange lo hi =>
      numbers lo hi && Z.eqb (bits_of_b32 (conv m lo)) w && Z.eqb (bits_of_b32 (conv m hi)) w &&
      nonzero32 (conv m lo)
  | _, _ => false
  end.

Lemma gives_sound : forall conv m I c x, conv_spec conv -> gives conv m I c = true -> in_ival x I ->
  holds c (conv m x).
Proof.
  intros conv m [|lo hi] [|w] x Hc E Hx; simpl in E; try discriminate.
  - destruct Hc as [_ [_ Hn]]. now apply Hn.
  - apply andb_prop in E. destruct E as [E Hz]. apply andb_prop in E. destruct E as [E Eh].
    apply andb_prop in E. destruct E as [Hn El]. apply Z.eqb_eq in El, Eh.
    destruct (in_range_numbers x lo hi Hx Hn) as [Nl [Nh Nx]]. destruct Hx as [_ [H1 H2]].
    assert (Same : conv m lo = conv m hi) by (apply bits_of_b32_inj; congruence).
    destruct (conv_agrees conv m lo Hc Nl) as [Cl Vl].
    destruct (conv_agrees conv m hi Hc Nh) as [Ch Vh].
    destruct (conv_agrees conv m x Hc Nx) as [Cx Vx].
    assert (L : xle (xv32 (conv m lo)) (xv32 (conv m x))) by (rewrite Vl, Vx; now apply xconv_mono).
    assert (U : xle (xv32 (conv m x)) (xv32 (conv m lo))) by (rewrite Same, Vh, Vx; now apply xconv_mono).
    simpl. rewrite <- El. f_equal. symmetry.
    apply xv_inj; auto. now apply xle_antisym. now apply xv_nonzero.
Qed.

(* An arithmetic: the float operations a program runs with, and interval
   operations that enclose them. *)
Record arith := Arith {
  aplus : binary64 -> binary64 -> binary64;
  amult : binary64 -> binary64 -> binary64;
  aiplus : ival -> ival -> option ival;
  aimult : ival -> ival -> option ival }.

Definition sound (A : arith) : Prop :=
  (forall a b I J K, in_ival a I -> in_ival b J -> aiplus A I J = Some K -> in_ival (aplus A a b) K) /\
  (forall a b I J K, in_ival a I -> in_ival b J -> aimult A I J = Some K -> in_ival (amult A a b) K).

(* IEEE 754's, in direction m. *)
Definition ieee (m : mode) : arith := Arith (b64_plus m) (b64_mult m) (iplus m) (imult m).

Lemma ieee_sound : forall m, sound (ieee m).
Proof. intros m. split; [ apply iplus_sound | apply imult_sound ]. Qed.

(* The program: each operation adds or multiplies two earlier values, by
   their place in the list of values (the input, the constants, then the
   results in order); its value is the last operation's. *)
Inductive operation := Add (i j : nat) | Mul (i j : nat).

Definition exec (A : arith) (o : operation) (env : list binary64) : binary64 :=
  match o with
  | Add i j => aplus A (nth i env zero) (nth j env zero)
  | Mul i j => amult A (nth i env zero) (nth j env zero)
  end.

Fixpoint run (A : arith) (prog : list operation) (env : list binary64) (last : binary64) : binary64 :=
  match prog with
  | [] => last
  | o :: p => let v := exec A o env in run A p (env ++ [v]) v
  end.

Definition izero : ival := IRange zero zero.

Definition iexec (A : arith) (o : operation) (env : list ival) : option ival :=
  match o with
  | Add i j => aiplus A (nth i env izero) (nth j env izero)
  | Mul i j => aimult A (nth i env izero) (nth j env izero)
  end.

Fixpoint irun (A : arith) (prog : list operation) (env : list ival) (last : ival) : option ival :=
  match prog with
  | [] => Some last
  | o :: p => match iexec A o env with Some v => irun A p (env ++ [v]) v | None => None end
  end.

Lemma in_zero : in_ival zero izero.
Proof. simpl. repeat split; lra. Qed.

Lemma Forall2_nth : forall l L i, Forall2 in_ival l L -> in_ival (nth i l zero) (nth i L izero).
Proof.
  intros l L i H. revert i. induction H as [|x X l L Hx H IH]; intros [|i]; cbn [nth]; auto using in_zero.
Qed.

Lemma irun_sound : forall A prog l L a X I, sound A -> Forall2 in_ival l L -> in_ival a X ->
  irun A prog L X = Some I -> in_ival (run A prog l a) I.
Proof.
  intros A prog. induction prog as [|o p IH]; intros l L a X I [Hp Hm] HL HX E; simpl in *.
  - injection E; intros; subst; assumption.
  - destruct (iexec A o L) as [J|] eqn:EJ; [ | discriminate ].
    assert (HJ : in_ival (exec A o l) J).
    { destruct o as [i j|i j]; simpl in *.
      - exact (Hp _ _ _ _ J (Forall2_nth l L i HL) (Forall2_nth l L j HL) EJ).
      - exact (Hm _ _ _ _ J (Forall2_nth l L i HL) (Forall2_nth l L j HL) EJ). }
    apply (IH (l ++ [exec A o l]) (L ++ [J]) _ J I); auto. now split.
    apply Forall2_app; auto.
Qed.

(* The bisection: the program's enclosure on [lo, hi] passes the test g, or
   both halves do, to a depth of fuel. *)
Definition midpoint (lo hi : binary64) : binary64 := b64_of_bits ((bits_of_b64 lo + bits_of_b64 hi) / 2).
Definition succ64 : binary64 -> binary64 := Bsucc 53 1024 eq_refl eq_refl.

Definition enclosure (A : arith) (prog : list operation) (consts : list binary64) (lo hi : binary64) :=
  irun A prog (IRange lo hi :: map (fun k => IRange k k) consts) izero.

Fixpoint bisect A prog consts (g : ival -> bool) (fuel : nat) (lo hi : binary64) : bool :=
  match fuel with
  | O => false
  | S f =>
      (* if, not orb and andb: Coq's virtual machine evaluates a
         function's arguments first, both halves included *)
      if match enclosure A prog consts lo hi with Some J => g J | None => false end then true
      else
        let mid := midpoint lo hi in
        if negb (is_finite 53 1024 mid) then false
        else if bisect A prog consts g f lo mid then bisect A prog consts g f (succ64 mid) hi
        else false
  end.

Definition numbers_list (consts : list binary64) : bool :=
  forallb (fun k => negb (is_nan 53 1024 k)) consts.

Lemma consts_in : forall consts, numbers_list consts = true ->
  Forall2 in_ival consts (map (fun k => IRange k k) consts).
Proof.
  induction consts as [|k ks IH]; simpl; intros H; constructor.
  - apply andb_prop in H. destruct H as [H _]. simpl. split; [ now destruct (is_nan 53 1024 k) | ].
    split; apply xle_refl.
  - apply IH. apply andb_prop in H. apply H.
Qed.

Lemma bisect_sound : forall A prog consts g (P : binary64 -> Prop), sound A -> numbers_list consts = true ->
  (forall I v, g I = true -> in_ival v I -> P v) ->
  forall fuel lo hi, bisect A prog consts g fuel lo hi = true ->
  forall x2, in_ival x2 (IRange lo hi) -> P (run A prog (x2 :: consts) zero).
Proof.
  intros A prog consts g P HA Hk Hg fuel. induction fuel as [|f IH]; intros lo hi E x2 Hx; simpl in E;
    [ discriminate | ].
  destruct (match enclosure A prog consts lo hi with Some J => g J | None => false end) eqn:G.
  - unfold enclosure in G. destruct irun as [I|] eqn:R; [ | discriminate ].
    apply (Hg I); auto.
    apply (irun_sound A prog (x2 :: consts) (IRange lo hi :: map (fun k => IRange k k) consts) zero izero I);
      [ exact HA | | exact in_zero | exact R ].
    constructor; auto using consts_in.
  - destruct (is_finite 53 1024 (midpoint lo hi)) eqn:Fm; [ simpl in E | discriminate ].
    destruct (bisect A prog consts g f lo (midpoint lo hi)) eqn:E1; [ rename E into E2 | discriminate ].
    destruct Hx as [Nx [H1 H2]].
    destruct (succ_split 53 1024 eq_refl eq_refl (midpoint lo hi) x2 Fm Nx) as [S|S].
    + apply (IH lo (midpoint lo hi) E1). now split.
    + apply (IH (succ64 (midpoint lo hi)) hi E2). now split.
Qed.

(* Deep enough for any range of binary64 values, 2^64 of them. *)
Definition fuel : nat := 100.

(* The claim for every x with first <= |x| <= last, in IEEE 754's
   arithmetic: the program's first operation squares x, so x2 lies between
   the squares of the ends. *)
Definition range_check conv m prog consts (first last : binary64) c : bool :=
  is_finite 53 1024 first && is_finite 53 1024 last && fleb zero first && numbers_list consts &&
  bisect (ieee m) prog consts (fun I => gives conv m I c) fuel (b64_mult m first first) (b64_mult m last last).

Lemma square_agrees : forall m x, is_finite 53 1024 x = true ->
  is_nan 53 1024 (b64_mult m x x) = false /\
  xv64 (b64_mult m x x) = xround 53 1024 m (B2R 53 1024 x * B2R 53 1024 x).
Proof.
  intros m x Fx. assert (Nx : is_nan 53 1024 x = false) by (destruct x; easy).
  generalize (b64_mult_agrees m x x Nx Nx). now rewrite (xv_finite _ _ x Fx).
Qed.

Theorem range_sound : forall (conv : mode -> binary64 -> binary32) (evaluation : mode -> binary64 -> binary64)
  prog consts, conv_spec conv ->
  (forall m x, evaluation m x = run (ieee m) prog (b64_mult m x x :: consts) zero) ->
  forall m first last c, range_check conv m prog consts first last c = true ->
  forall x, is_finite 53 1024 x = true ->
  B2R 53 1024 first <= Rabs (B2R 53 1024 x) <= B2R 53 1024 last ->
  holds c (conv m (evaluation m x)).
Proof.
  intros conv evaluation prog consts Hc He m first last c E x Fx Hx.
  unfold range_check in E.
  apply andb_prop in E. destruct E as [E B]. apply andb_prop in E. destruct E as [E Hk].
  apply andb_prop in E. destruct E as [E Z0]. apply andb_prop in E. destruct E as [Ff Fl].
  rewrite He.
  apply (bisect_sound (ieee m) prog consts (fun I => gives conv m I c) (fun v => holds c (conv m v))
           (ieee_sound m) Hk (fun I v G H => gives_sound conv m I c v Hc G H) fuel _ _ B).
  destruct (square_agrees m x Fx) as [Nx Vx].
  destruct (square_agrees m first Ff) as [_ Vf].
  destruct (square_agrees m last Fl) as [_ Vl].
  apply fleb_xle in Z0; [ | reflexivity | now destruct first ].
  rewrite (xv_finite _ _ first Ff) in Z0. simpl in Z0.
  assert (Sq : B2R 53 1024 x * B2R 53 1024 x = Rabs (B2R 53 1024 x) * Rabs (B2R 53 1024 x))
    by (rewrite <- Rabs_mult; symmetry; apply Rabs_pos_eq; nra).
  split; [ exact Nx | rewrite Vx, Vf, Vl; split; apply xround_mono; try exact eq_refl; rewrite Sq ].
  - apply Rmult_le_compat; lra.
  - apply Rmult_le_compat; try lra; apply Rabs_pos.
Qed.

(* Flushing subnormals: x86's FTZ and DAZ bits, Arm's FZ, which Flocq does
   not model.  With FTZ a tiny result becomes a zero of its sign (the exact
   value's), with DAZ a subnormal operand is read as a zero of its sign;
   the conversion to binary32 likewise.  A result is tiny when its exact
   value r is nonzero and below the smallest normal number in magnitude,
   judged either on r rounded to the format's precision with an unbounded
   exponent (after rounding, x86) or on r itself (before rounding, Arm).
   These are definitions on the real values, as IEEE 754 words them; the
   interval checker never computes them, it only proves where they must or
   cannot hold. *)
Record environment := Env {
  ftz : bool;
  daz : bool;
  after_rounding : bool }.

(* The constants below are written as floats, not as b64_of_bits of their
   bits: Coq's virtual machine would compute those at every use. *)

Definition min_normal : binary64 := B754_finite 53 1024 false 4503599627370496 (-1074) eq_refl. (* 2^-1022 *)
Definition neg_min_normal : binary64 := B754_finite 53 1024 true 4503599627370496 (-1074) eq_refl.

(* A nonzero number strictly between -2^-1022 and 2^-1022. *)
Definition subnormal (x : binary64) : bool :=
  is_finite_strict 53 1024 x && negb (fleb min_normal x) && negb (fleb x neg_min_normal).

Definition daz64 (e : environment) (x : binary64) : binary64 :=
  if daz e && subnormal x then B754_zero 53 1024 (Bsign 53 1024 x) else x.

Definition tiny (after : bool) (prec emin : Z) (m : mode) (r : R) : bool :=
  negb (Req_bool r 0) &&
  Rlt_bool (Rabs (if after then round radix2 (FLX_exp prec) (round_mode m) r else r)) (bpow radix2 emin).

(* The step's IEEE result v, or a zero of the exact value's sign. *)
Definition flushed_result (e : environment) (m : mode) (r : R) (v : binary64) : binary64 :=
  if ftz e && tiny (after_rounding e) 53 (-1022) m r then B754_zero 53 1024 (Rlt_bool r 0) else v.

Definition fplus (e : environment) (m : mode) (a b : binary64) : binary64 :=
  let a := daz64 e a in
  let b := daz64 e b in
  if is_finite 53 1024 a && is_finite 53 1024 b
  then flushed_result e m (B2R 53 1024 a + B2R 53 1024 b) (b64_plus m a b) else b64_plus m a b.

Definition fmult (e : environment) (m : mode) (a b : binary64) : binary64 :=
  let a := daz64 e a in
  let b := daz64 e b in
  if is_finite 53 1024 a && is_finite 53 1024 b
  then flushed_result e m (B2R 53 1024 a * B2R 53 1024 b) (b64_mult m a b) else b64_mult m a b.

Definition fconv (conv : mode -> binary64 -> binary32) (e : environment) (m : mode) (x : binary64) : binary32 :=
  let x := daz64 e x in
  if is_finite 53 1024 x && ftz e && tiny (after_rounding e) 24 (-126) m (B2R 53 1024 x)
  then B754_zero 24 128 (Rlt_bool (B2R 53 1024 x) 0) else conv m x.

(* The checker's side: DAZ on an interval's ends; FTZ on a step's IEEE
   enclosure, which becomes 0 where every value is a subnormal or a zero
   (its exact value is then 0, or tiny by either rule), stays where every
   value is beyond 2^-1022 (no exact value tiny), and takes in 0 otherwise. *)
Definition idaz (e : environment) (I : ival) : ival :=
  match I with IRange lo hi => IRange (daz64 e lo) (daz64 e hi) | INaN => INaN end.

Definition sub_max : binary64 := B754_finite 53 1024 false 4503599627370495 (-1074) eq_refl. (* 2^-1022 - 2^-1074 *)
Definition neg_sub_max : binary64 := B754_finite 53 1024 true 4503599627370495 (-1074) eq_refl.

(* The exact value of a step on two single finite values, as a dyadic
   float (Flocq.Calc.Operations), where the bisection has come down to one
   x2: there tininess is decided exactly, 0 or tiny by either rule up to
   2^-1022 - 2^-1075 in magnitude, and not tiny from 2^-1022. *)
Definition fexact (x : binary64) : float radix2 :=
  match x with
  | B754_finite _ _ s mx ex _ => Float radix2 (cond_Zopp s (Zpos mx)) ex
  | _ => Float radix2 0 0
  end.

Definition dle (f g : float radix2) : bool := Z.leb 0 (Fnum (Fplus g (Fopp f))).

Definition exact_tiny (r : float radix2) : option bool :=
  if Z.eqb (Fnum r) 0 then Some false
  else if dle (Fabs r) (Float radix2 9007199254740991 (-1075)) then Some true
  else if dle (Float radix2 1 (-1022)) (Fabs r) then Some false
  else None.

Definition exact_step (op : float radix2 -> float radix2 -> float radix2) (I J : ival) : option (float radix2) :=
  match I, J with
  | IRange al ah, IRange bl bh =>
      if is_finite 53 1024 al && is_finite 53 1024 bl && point al ah && point bl bh
      then Some (op (fexact al) (fexact bl)) else None
  | _, _ => None
  end.

(* The exact value is computed last, where the enclosure alone does not
   decide: its operands' exponents may lie a thousand apart. *)
Definition iflush (e : environment) (op : float radix2 -> float radix2 -> float radix2) (I J : ival)
  (R : option ival) : option ival :=
  match R with
  | Some (IRange lo hi) =>
      if negb (ftz e) then R
      else if negb (numbers lo hi) then None
      else if fleb neg_sub_max lo && fleb hi sub_max then Some izero
      else if negb (fleb lo min_normal) || negb (fleb neg_min_normal hi) then R
      else match match exact_step op I J with Some r => exact_tiny r | None => None end with
      | Some true => Some izero
      | Some false => R
      | None => Some (IRange (fmin lo zero) (fmax hi zero))
      end
  | _ => R
  end.

Definition flushed (e : environment) (m : mode) : arith :=
  Arith (fplus e m) (fmult e m)
    (fun I J => iflush e (Fplus (beta := radix2)) (idaz e I) (idaz e J) (iplus m (idaz e I) (idaz e J)))
    (fun I J => iflush e (Fmult (beta := radix2)) (idaz e I) (idaz e J) (imult m (idaz e I) (idaz e J))).

Local Instance prec53 : Prec_gt_0 53 := eq_refl.
Local Instance prec24 : Prec_gt_0 24 := eq_refl.

Lemma min_normal_value : B2R 53 1024 min_normal = bpow radix2 (-1022).
Proof.
  change (B2R 53 1024 min_normal) with (F2R (Float radix2 (Zpower radix2 52) (-1074))).
  unfold F2R. cbn [Fnum Fexp]. rewrite IZR_Zpower by lia. rewrite <- bpow_plus. reflexivity.
Qed.

Lemma neg_min_normal_value : B2R 53 1024 neg_min_normal = - bpow radix2 (-1022).
Proof.
  change (B2R 53 1024 neg_min_normal) with (F2R (Float radix2 (- Zpower radix2 52) (-1074))).
  rewrite F2R_Zopp. unfold F2R. cbn [Fnum Fexp]. rewrite IZR_Zpower by lia. rewrite <- bpow_plus.
  reflexivity.
Qed.

Notation T64 := (bpow radix2 (-1022)).

Lemma fleb_values : forall x y, is_nan 53 1024 x = false -> is_nan 53 1024 y = false ->
  is_finite 53 1024 x = true -> is_finite 53 1024 y = true ->
  fleb x y = true <-> B2R 53 1024 x <= B2R 53 1024 y.
Proof.
  intros x y Nx Ny Fx Fy. rewrite (fleb_xle x y Nx Ny), (xv_finite _ _ x Fx), (xv_finite _ _ y Fy).
  simpl. tauto.
Qed.

Lemma subnormal_true : forall x, subnormal x = true ->
  is_finite 53 1024 x = true /\ B2R 53 1024 x <> 0 /\ - T64 < B2R 53 1024 x < T64.
Proof.
  intros x H. unfold subnormal in H.
  destruct x as [s|s|s pl Hp|s mx ex Hx]; try discriminate.
  apply andb_prop in H as [H H2]. apply andb_prop in H as [_ H1]. apply negb_true_iff in H1, H2.
  set (x := B754_finite 53 1024 s mx ex Hx) in *.
  assert (Z := proj1 (finite_value 53 1024 s mx ex Hx)). fold x in Z.
  split; [ reflexivity | split; [ exact Z | ] ].
  rewrite <- neg_min_normal_value, <- min_normal_value. split.
  - destruct (Rlt_or_le (B2R 53 1024 neg_min_normal) (B2R 53 1024 x)) as [L|L]; [ exact L | ].
    apply fleb_values in L; try reflexivity. congruence.
  - destruct (Rlt_or_le (B2R 53 1024 x) (B2R 53 1024 min_normal)) as [L|L]; [ exact L | ].
    apply fleb_values in L; try reflexivity. congruence.
Qed.

(* A finite value that is not subnormal is 0 or at least 2^-1022 in magnitude. *)
Lemma subnormal_false : forall x, is_finite 53 1024 x = true -> subnormal x = false ->
  B2R 53 1024 x = 0 \/ T64 <= Rabs (B2R 53 1024 x).
Proof.
  intros x F H. unfold subnormal in H.
  destruct x as [s|s|s pl Hp|s mx ex Hx]; try discriminate; [ now left | right ].
  set (x := B754_finite 53 1024 s mx ex Hx) in *. simpl is_finite_strict in H.
  rewrite <- min_normal_value.
  destruct (fleb min_normal x) eqn:H1.
  - apply fleb_values in H1; try reflexivity. rewrite Rabs_pos_eq; [ exact H1 | ].
    rewrite min_normal_value in H1. generalize (bpow_gt_0 radix2 (-1022)). lra.
  - destruct (fleb x neg_min_normal) eqn:H2; [ | discriminate ].
    apply fleb_values in H2; try reflexivity. rewrite neg_min_normal_value in H2.
    rewrite Rabs_left1, min_normal_value; [ lra | ]. generalize (bpow_gt_0 radix2 (-1022)). lra.
Qed.

Lemma daz64_cases : forall e x,
  (daz64 e x = x) \/ (subnormal x = true /\ daz64 e x = B754_zero 53 1024 (Bsign 53 1024 x)).
Proof.
  intros e x. unfold daz64. destruct (daz e && subnormal x) eqn:H; [ right | now left ].
  apply andb_prop in H. now split.
Qed.

Lemma daz64_nan : forall e x, is_nan 53 1024 (daz64 e x) = is_nan 53 1024 x.
Proof.
  intros e x. destruct (daz64_cases e x) as [->|[S ->]]; [ reflexivity | ].
  destruct (subnormal_true x S) as [F _]. now destruct x.
Qed.

Lemma daz64_finite : forall e x, is_finite 53 1024 (daz64 e x) = is_finite 53 1024 x.
Proof.
  intros e x. destruct (daz64_cases e x) as [->|[S ->]]; [ reflexivity | ].
  destruct (subnormal_true x S) as [F _]. now rewrite F.
Qed.

(* DAZ is nondecreasing (a NaN's value reads as 0, as xv gives it). *)
Lemma daz64_mono : forall e x y, xle (xv64 x) (xv64 y) -> xle (xv64 (daz64 e x)) (xv64 (daz64 e y)).
Proof.
  intros e x y H. unfold daz64.
  destruct (daz e); simpl; [ | exact H ].
  destruct (subnormal x) eqn:Sx, (subnormal y) eqn:Sy; simpl; [ lra | | | exact H ].
  - (* x read as 0: -2^-1022 < x <= y and y is not subnormal, so y >= 0 *)
    destruct (subnormal_true x Sx) as [Fx [_ Bx]]. rewrite (xv_finite _ _ x Fx) in H.
    destruct (is_finite 53 1024 y) eqn:Fy.
    + rewrite (xv_finite _ _ y Fy) in *. cbn [xle] in *.
      destruct (subnormal_false y Fy Sy) as [Zy|Zy]; [ lra | ].
      apply Rabs_ge_inv in Zy. destruct Zy; lra.
    + destruct y as [s|[|]|s pl Hp|s mx ex Hy]; try discriminate; simpl in *; try easy; lra.
  - (* y read as 0: x <= y < 2^-1022 and x is not subnormal, so x <= 0 *)
    destruct (subnormal_true y Sy) as [Fy [_ By]]. rewrite (xv_finite _ _ y Fy) in H.
    destruct (is_finite 53 1024 x) eqn:Fx.
    + rewrite (xv_finite _ _ x Fx) in *. cbn [xle] in *.
      destruct (subnormal_false x Fx Sx) as [Zx|Zx]; [ lra | ].
      apply Rabs_ge_inv in Zx. destruct Zx; lra.
    + destruct x as [s|[|]|s pl Hp|s mx ex Hx]; try discriminate; simpl in *; try easy; lra.
Qed.

Lemma idaz_sound : forall e x I, in_ival x I -> in_ival (daz64 e x) (idaz e I).
Proof.
  intros e x [|lo hi] H; simpl in *.
  - now rewrite daz64_nan.
  - destruct H as [N [H1 H2]]. rewrite daz64_nan. split; [ exact N | split; now apply daz64_mono ].
Qed.

Lemma fleb_numbers : forall x y, fleb x y = true -> is_nan 53 1024 x = false /\ is_nan 53 1024 y = false.
Proof.
  intros [sx|sx|sx px Hx|sx mx ex Hx] [sy|sy|sy py Hy|sy my ey Hy] H; try easy; unfold fleb in H;
    simpl in H; destruct sx; try destruct sy; discriminate.
Qed.

Lemma sub_max_value : B2R 53 1024 sub_max = T64 - bpow radix2 (-1074).
Proof.
  change (B2R 53 1024 sub_max) with (F2R (Float radix2 (Zpower radix2 52 - 1) (-1074))).
  unfold F2R. cbn [Fnum Fexp]. rewrite minus_IZR, IZR_Zpower by lia.
  rewrite Rmult_minus_distr_r, <- bpow_plus, Rmult_1_l. reflexivity.
Qed.

Lemma neg_sub_max_value : B2R 53 1024 neg_sub_max = - (T64 - bpow radix2 (-1074)).
Proof.
  change (B2R 53 1024 neg_sub_max) with (F2R (Float radix2 (- (Zpower radix2 52 - 1)) (-1074))).
  rewrite F2R_Zopp. f_equal. exact sub_max_value.
Qed.

(* A binary64 value rounds to itself. *)
Lemma xround_float : forall m f, is_finite 53 1024 f = true -> xround 53 1024 m (B2R 53 1024 f) = xv64 f.
Proof.
  intros m f F. rewrite (xv_finite _ _ f F). unfold xround.
  rewrite round_generic; [ | apply valid_rnd_round_mode | apply generic_format_B2R ].
  rewrite Rlt_bool_true; [ reflexivity | apply abs_B2R_lt_emax ].
Qed.

Lemma tiny_small : forall after m r, r <> 0 -> Rabs r <= T64 - bpow radix2 (-1075) ->
  tiny after 53 (-1022) m r = true.
Proof.
  intros after m r Z H. unfold tiny. rewrite Req_bool_false by exact Z. simpl negb. rewrite andb_true_l.
  assert (B := bpow_lt radix2 (-1075) (-1074) ltac:(lia)).
  assert (B' := bpow_gt_0 radix2 (-1075)).
  apply Rlt_bool_true. destruct after; [ | lra ].
  set (p := T64 - bpow radix2 (-1075)).
  assert (Fp : generic_format radix2 (FLX_exp 53) p).
  { apply generic_format_FLX. apply (FLX_spec _ _ _ (Float radix2 (Zpower radix2 53 - 1) (-1075))).
    - unfold F2R, p. cbn [Fnum Fexp]. rewrite minus_IZR, IZR_Zpower by lia.
      rewrite Rmult_minus_distr_r, <- bpow_plus, Rmult_1_l. reflexivity.
    - cbn [Fnum]. rewrite Z.abs_eq; [ lia | ]. change (Zpower radix2 53) with 9007199254740992%Z. lia. }
  apply Rabs_le_inv in H.
  assert (L := round_le radix2 (FLX_exp 53) (round_mode m) (- p) r ltac:(unfold p; lra)).
  assert (U := round_le radix2 (FLX_exp 53) (round_mode m) r p ltac:(unfold p; lra)).
  rewrite (round_generic radix2 (FLX_exp 53) (round_mode m) (- p) (generic_format_opp _ _ _ Fp)) in L.
  rewrite (round_generic radix2 (FLX_exp 53) (round_mode m) p Fp) in U.
  apply Rabs_lt. unfold p in *. lra.
Qed.

Local Instance fexp64_valid : Valid_exp (SpecFloat.fexp 53 1024) :=
  FLT_exp_valid (SpecFloat.emin 53 1024) 53.

(* 2^-1022 - 2^-1075, the binary64 precision's value below 2^-1022. *)
Lemma below_T_flx : generic_format radix2 (FLX_exp 53) (T64 - bpow radix2 (-1075)).
Proof.
  apply generic_format_FLX. apply (FLX_spec _ _ _ (Float radix2 (Zpower radix2 53 - 1) (-1075))).
  - unfold F2R. cbn [Fnum Fexp]. rewrite minus_IZR, IZR_Zpower by lia.
    rewrite Rmult_minus_distr_r, <- bpow_plus, Rmult_1_l. reflexivity.
  - cbn [Fnum]. rewrite Z.abs_eq; [ lia | ]. change (Zpower radix2 53) with 9007199254740992%Z. lia.
Qed.

Lemma T_format : generic_format radix2 (SpecFloat.fexp 53 1024) T64.
Proof. rewrite <- min_normal_value. apply generic_format_B2R. Qed.

Lemma pred_T : pred radix2 (SpecFloat.fexp 53 1024) T64 = T64 - bpow radix2 (-1074).
Proof. rewrite pred_bpow. reflexivity. Qed.

(* A step whose IEEE result is a subnormal (or a zero) has an exact value
   that is 0 or tiny by either rule: below 2^-1022, and rounded to the
   precision alone still below it, since a subnormal result needs the exact
   value below the binary64 midpoint 2^-1022 - 2^-1075 unless it is rounded
   toward zero. *)
Lemma tiny_of_subnormal : forall after m r, r <> 0 ->
  Rabs (round radix2 (SpecFloat.fexp 53 1024) (round_mode m) r) <= T64 - bpow radix2 (-1074) ->
  tiny after 53 (-1022) m r = true.
Proof.
  intros after m r Z H.
  assert (B1 := bpow_lt radix2 (-1075) (-1074) ltac:(lia)).
  assert (B0 := bpow_gt_0 radix2 (-1075)).
  assert (Half : bpow radix2 (-1074) = 2 * bpow radix2 (-1075)).
  { change 2 with (bpow radix2 1). rewrite <- bpow_plus. reflexivity. }
  assert (FT := T_format).
  assert (FT' := generic_format_opp _ _ _ FT).
  apply Rabs_le_inv in H.
  assert (Small : - T64 < r < T64).
  { split; destruct (Rlt_or_le r T64) as [L|L]; try lra.
    - destruct (Rlt_or_le (- T64) r) as [L'|L']; [ exact L' | exfalso ].
      assert (R := round_le_generic radix2 _ (round_mode m) _ _ FT' L'). lra.
    - exfalso. assert (R := round_ge_generic radix2 _ (round_mode m) _ _ FT L). lra. }
  unfold tiny. rewrite Req_bool_false by exact Z. rewrite andb_true_l. apply Rlt_bool_true.
  destruct after; [ | now apply Rabs_lt ].
  assert (Fp := below_T_flx). assert (Fp' := generic_format_opp _ _ _ Fp).
  apply Rabs_lt.
  destruct (Rlt_or_le 0 r) as [Pos|Neg].
  - assert (G0 : 0 <= round radix2 (FLX_exp 53) (round_mode m) r).
    { rewrite <- (round_0 radix2 (FLX_exp 53) (round_mode m)).
      exact (round_le radix2 (FLX_exp 53) (round_mode m) 0 r ltac:(lra)). }
    destruct (Rle_or_lt r (T64 - bpow radix2 (-1075))) as [Lp|Gp].
    + assert (R := round_le_generic radix2 (FLX_exp 53) (round_mode m) _ _ Fp Lp). lra.
    + (* above the midpoint, only a rounding downward gives a subnormal *)
      destruct m; simpl round_mode in *.
      * exfalso. assert (M := round_N_ge_midp radix2 _ (fun x => negb (Z.even x)) T64 r FT).
        rewrite pred_T in M. assert (T64 <= round radix2 (SpecFloat.fexp 53 1024) ZnearestE r) by (apply M; lra).
        lra.
      * rewrite round_ZR_DN in * by lra. destruct (round_DN_pt radix2 (FLX_exp 53) r) as [_ [D _]]. lra.
      * destruct (round_DN_pt radix2 (FLX_exp 53) r) as [_ [D _]]. lra.
      * exfalso. destruct (round_UP_pt radix2 (SpecFloat.fexp 53 1024) r) as [_ [U _]]. lra.
      * exfalso. assert (M := round_N_ge_midp radix2 _ (Zle_bool 0) T64 r FT).
        rewrite pred_T in M. assert (T64 <= round radix2 (SpecFloat.fexp 53 1024) ZnearestA r) by (apply M; lra).
        lra.
  - assert (Neg' : r < 0) by lra.
    assert (G0 : round radix2 (FLX_exp 53) (round_mode m) r <= 0).
    { rewrite <- (round_0 radix2 (FLX_exp 53) (round_mode m)).
      exact (round_le radix2 (FLX_exp 53) (round_mode m) r 0 ltac:(lra)). }
    destruct (Rle_or_lt (- (T64 - bpow radix2 (-1075))) r) as [Lp|Gp].
    + assert (R := round_ge_generic radix2 (FLX_exp 53) (round_mode m) _ _ Fp' Lp). lra.
    + assert (S : succ radix2 (SpecFloat.fexp 53 1024) (- T64) = - (T64 - bpow radix2 (-1074)))
        by (rewrite succ_opp, pred_T; reflexivity).
      destruct m; simpl round_mode in *.
      * exfalso. assert (M := round_N_le_midp radix2 _ (fun x => negb (Z.even x)) (- T64) r FT').
        rewrite S in M. assert (round radix2 (SpecFloat.fexp 53 1024) ZnearestE r <= - T64) by (apply M; lra).
        lra.
      * rewrite round_ZR_UP in * by lra. destruct (round_UP_pt radix2 (FLX_exp 53) r) as [_ [U _]]. lra.
      * exfalso. destruct (round_DN_pt radix2 (SpecFloat.fexp 53 1024) r) as [_ [D _]]. lra.
      * destruct (round_UP_pt radix2 (FLX_exp 53) r) as [_ [U _]]. lra.
      * exfalso. assert (M := round_N_le_midp radix2 _ (Zle_bool 0) (- T64) r FT').
        rewrite S in M. assert (round radix2 (SpecFloat.fexp 53 1024) ZnearestA r <= - T64) by (apply M; lra).
        lra.
Qed.

Lemma tiny_large : forall after prec emin m r, Prec_gt_0 prec -> bpow radix2 emin <= Rabs r ->
  tiny after prec emin m r = false.
Proof.
  intros after prec emin m r Hp H. unfold tiny.
  assert (Bp := bpow_gt_0 radix2 emin).
  destruct (Req_bool_spec r 0) as [Z|Z]; [ subst; rewrite Rabs_R0 in H; lra | ]. simpl negb.
  rewrite andb_true_l. apply Rlt_bool_false. destruct after; [ | exact H ].
  assert (F : generic_format radix2 (FLX_exp prec) (bpow radix2 emin))
    by (apply generic_format_bpow; unfold FLX_exp, Prec_gt_0 in *; lia).
  apply Rabs_ge_inv in H. destruct H as [H|H].
  - assert (F' := generic_format_opp radix2 (FLX_exp prec) _ F).
    assert (R := round_le_generic radix2 (FLX_exp prec) (round_mode m) _ _ F' H).
    rewrite Rabs_left1; lra.
  - assert (R := round_ge_generic radix2 (FLX_exp prec) (round_mode m) _ _ F H).
    rewrite Rabs_pos_eq; lra.
Qed.

Lemma in_flushed_zero : forall s, in_ival (B754_zero 53 1024 s) izero.
Proof. intros s. simpl. repeat split; lra. Qed.

Lemma F2R_nonneg : forall m e, 0 <= F2R (Float radix2 m e) <-> (0 <= m)%Z.
Proof. intros m e. split; [ apply ge_0_F2R | intros; now apply F2R_ge_0 ]. Qed.

Lemma dle_spec : forall f g, dle f g = true -> F2R f <= F2R g.
Proof.
  intros f g H. unfold dle in H. apply Zle_bool_imp_le in H.
  assert (P : 0 <= F2R (Fplus g (Fopp f))) by (destruct (Fplus g (Fopp f)); now apply F2R_ge_0).
  rewrite F2R_plus, F2R_opp in P. lra.
Qed.

Lemma exact_tiny_true : forall f, exact_tiny f = Some true ->
  F2R f <> 0 /\ Rabs (F2R f) <= T64 - bpow radix2 (-1075).
Proof.
  intros [m e]. unfold exact_tiny. cbn [Fnum].
  destruct (Z.eqb_spec m 0) as [Z|Z]; [ discriminate | ].
  destruct (dle (Fabs (Float radix2 m e)) (Float radix2 9007199254740991 (-1075))) eqn:D.
  2: { destruct (dle (Float radix2 1 (-1022)) (Fabs (Float radix2 m e))); intros H; discriminate H. }
  intros _. split.
  - intros E. apply eq_0_F2R in E. contradiction.
  - rewrite <- F2R_abs. apply dle_spec in D. refine (Rle_trans _ _ _ D (Req_le _ _ _)). unfold F2R. cbn [Fnum Fexp].
    change 9007199254740991%Z with (Zpower radix2 53 - 1)%Z. rewrite minus_IZR, IZR_Zpower by lia. rewrite Rmult_minus_distr_r, <- bpow_plus, Rmult_1_l. reflexivity.
Qed.

Lemma exact_tiny_false : forall f, exact_tiny f = Some false -> F2R f = 0 \/ T64 <= Rabs (F2R f).
Proof.
  intros [m e]. unfold exact_tiny. cbn [Fnum].
  destruct (Z.eqb_spec m 0) as [Z|Z]; [ intros _; left; subst; apply F2R_0 | ].
  destruct (dle (Fabs (Float radix2 m e)) (Float radix2 9007199254740991 (-1075)));
    [ intros H'; discriminate H' | ].
  destruct (dle (Float radix2 1 (-1022)) (Fabs (Float radix2 m e))) eqn:D; [ | intros H'; discriminate H' ].
  intros _. right. apply dle_spec in D. rewrite F2R_abs in D. refine (Rle_trans _ _ _ (Req_le _ _ _) D).
  unfold F2R. cbn [Fnum Fexp]. rewrite Rmult_1_l. reflexivity.
Qed.

(* FTZ on a step's enclosure: v is the step's IEEE result, r its exact
   value when the operands are finite (fin). *)
Lemma iflush_sound : forall e m (fin : bool) (r : R) v op I J K R',
  (fin = true -> is_nan 53 1024 v = false /\ xv64 v = xround 53 1024 m r) ->
  (fin = false -> is_finite 53 1024 v = false) ->
  (forall f, exact_step op I J = Some f -> fin = true /\ F2R f = r) ->
  in_ival v K -> iflush e op I J (Some K) = Some R' ->
  in_ival (if fin then flushed_result e m r v else v) R'.
Proof.
  intros e m fin r v op I J [|lo hi] R' Hf Hn Hx Hv E; unfold iflush in E.
  - injection E; intros; subst. simpl in Hv. destruct fin; [ | exact Hv ].
    destruct (Hf eq_refl) as [N _]. congruence.
  - unfold flushed_result. destruct (ftz e) eqn:Fz; cbn [negb] in E.
    2: { injection E; intros; subst. destruct fin; exact Hv. }
    destruct (numbers lo hi) eqn:Hnum; cbn [negb] in E; [ | discriminate ].
    destruct (in_range_numbers v lo hi Hv Hnum) as [Nl [Nh Nv]]. destruct Hv as [_ [H1 H2]].
    assert (Infinite : fin = false -> xv64 v = XNinf \/ xv64 v = XPinf).
    { intros F. generalize (Hn F). destruct v as [s|[|]|s pl Hp|s mx ex' Hx']; simpl; try discriminate; auto. }
    destruct (fleb neg_sub_max lo && fleb hi sub_max) eqn:D.
    + (* every value a subnormal or a zero: the exact value is 0, or tiny *)
      injection E; intros; subst. apply andb_prop in D. destruct D as [D1 D2].
      apply fleb_xle in D1; [ | reflexivity | exact Nl ]. apply fleb_xle in D2; [ | exact Nh | reflexivity ].
      assert (Lo := xle_trans _ _ _ D1 H1). assert (Up := xle_trans _ _ _ H2 D2).
      destruct fin.
      2: { destruct (Infinite eq_refl) as [Ii|Ii]; rewrite Ii in Lo, Up.
           - apply xle_ninf in Lo. vm_compute in Lo. discriminate Lo.
           - apply xle_pinf in Up. vm_compute in Up. discriminate Up. }
      destruct (Hf eq_refl) as [_ V]. rewrite V in Lo, Up.
      rewrite (xv_finite _ _ neg_sub_max eq_refl), neg_sub_max_value in Lo.
      rewrite (xv_finite _ _ sub_max eq_refl), sub_max_value in Up.
      assert (Mx : 1 < maxf 53 1024).
      { unfold maxf.
        assert (bpow radix2 1024 = 2 * bpow radix2 1023)
          by (change 2 with (bpow radix2 1); rewrite <- bpow_plus; reflexivity).
        assert (bpow radix2 (1024 - 53) <= bpow radix2 1023) by (apply bpow_le; lia).
        assert (2 <= bpow radix2 1023) by (change 2 with (bpow radix2 1); apply bpow_le; lia). lra. }
      assert (Ts : T64 - bpow radix2 (-1074) < 1).
      { assert (T64 < 1) by (change 1 with (bpow radix2 0); apply bpow_lt; lia).
        generalize (bpow_gt_0 radix2 (-1074)). lra. }
      revert Lo Up. unfold xround. case Rlt_bool_spec; intros NO Lo Up.
      2: { unfold xover in Lo, Up. destruct (overflow_to_inf m (Rlt_bool r 0)), (Rlt_bool r 0);
           cbn [xle] in Lo, Up; lra. }
      cbn [xle] in Lo, Up.
      destruct (Req_bool_spec r 0) as [Z|Z].
      * (* r = 0: not tiny, and v is a zero *)
        assert (Ti : tiny (after_rounding e) 53 (-1022) m r = false)
          by (unfold tiny; rewrite Z, Req_bool_true by reflexivity; reflexivity).
        rewrite Ti. simpl. split; [ exact Nv | ].
        rewrite V, Z. unfold xround. rewrite round_0, Rabs_R0 by apply valid_rnd_round_mode.
        rewrite Rlt_bool_true by apply bpow_gt_0. simpl. lra.
      * rewrite (tiny_of_subnormal _ m r Z ltac:(apply Rabs_le; lra)). apply in_flushed_zero.
    + destruct (negb (fleb lo min_normal) || negb (fleb neg_min_normal hi)) eqn:C.
      * (* every value beyond 2^-1022: no exact value is tiny *)
        injection E; intros; subst. destruct fin; [ | exact (conj Nv (conj H1 H2)) ].
        destruct (Hf eq_refl) as [_ V].
        assert (Big : T64 <= Rabs r).
        { apply orb_prop in C. destruct C as [C|C]; apply negb_true_iff in C.
          - destruct (Rlt_or_le r T64) as [L|L]; [ exfalso | rewrite Rabs_pos_eq; [ exact L | ] ].
            + assert (M := xround_mono 53 1024 eq_refl eq_refl m _ _ (Rlt_le _ _ L)).
              rewrite <- min_normal_value, xround_float in M by reflexivity.
              rewrite <- V in M. assert (X := xle_trans _ _ _ H1 M).
              apply fleb_xle in X; [ congruence | exact Nl | reflexivity ].
            + generalize (bpow_gt_0 radix2 (-1022)). lra.
          - destruct (Rlt_or_le (- T64) r) as [L|L]; [ exfalso | rewrite Rabs_left1; [ lra | ] ].
            + assert (M := xround_mono 53 1024 eq_refl eq_refl m _ _ (Rlt_le _ _ L)).
              rewrite <- neg_min_normal_value, xround_float in M by reflexivity.
              rewrite <- V in M. assert (X := xle_trans _ _ _ M H2).
              apply fleb_xle in X; [ congruence | reflexivity | exact Nh ].
            + generalize (bpow_gt_0 radix2 (-1022)). lra. }
        rewrite (tiny_large _ 53 (-1022) m r prec53 Big). exact (conj Nv (conj H1 H2)).
      * revert E. destruct (match exact_step op I J with Some f => exact_tiny f | None => None end) as [[|]|] eqn:Ex;
          intros E.
        { (* one x2: the exact value 0 or tiny *)
          injection E; intros; subst. destruct (exact_step op I J) as [f|]; [ | discriminate ].
          destruct (Hx f eq_refl) as [-> <-]. destruct (exact_tiny_true f Ex) as [Z S].
          rewrite (tiny_small _ m _ Z S). apply in_flushed_zero. }
        { (* one x2: the exact value not tiny *)
          injection E; intros; subst. destruct (exact_step op I J) as [f|]; [ | discriminate ].
          destruct (Hx f eq_refl) as [-> <-].
          destruct (exact_tiny_false f Ex) as [Z|B].
          - rewrite Z. unfold tiny. rewrite Req_bool_true by reflexivity. exact (conj Nv (conj H1 H2)).
          - rewrite (tiny_large _ 53 (-1022) m _ prec53 B). exact (conj Nv (conj H1 H2)). }
        (* either: v, or a zero *)
        injection E; intros; subst.
        assert (Nz : is_nan 53 1024 zero = false) by reflexivity.
        destruct (fmin_le lo zero Nl Nz) as [Nm [M1 M2]]. destruct (fmax_ge hi zero Nh Nz) as [Nx [X1 X2]].
        assert (InV : in_ival v (IRange (fmin lo zero) (fmax hi zero))).
        { split; [ exact Nv | split ]. now apply xle_trans with (xv64 lo). now apply xle_trans with (xv64 hi). }
        destruct fin; [ | exact InV ].
        destruct (tiny (after_rounding e) 53 (-1022) m r); simpl; [ | exact InV ].
        split; [ reflexivity | split ]; [ exact M2 | exact X2 ].
Qed.

(* An operation with an operand that is not finite gives no finite result. *)
Lemma b64_plus_not_finite : forall m a b, is_finite 53 1024 a && is_finite 53 1024 b = false ->
  is_finite 53 1024 (b64_plus m a b) = false.
Proof.
  intros m [sa|sa|sa pa Ha|sa ma ea Ha] [sb|sb|sb pb Hb|sb mb eb Hb] H; try discriminate;
    unfold b64_plus; simpl; try apply is_finite_build_nan; destruct sa; try destruct sb; simpl;
    try apply is_finite_build_nan; reflexivity.
Qed.

Lemma b64_mult_not_finite : forall m a b, is_finite 53 1024 a && is_finite 53 1024 b = false ->
  is_finite 53 1024 (b64_mult m a b) = false.
Proof.
  intros m [sa|sa|sa pa Ha|sa ma ea Ha] [sb|sb|sb pb Hb|sb mb eb Hb] H; try discriminate;
    unfold b64_mult; simpl; try apply is_finite_build_nan; destruct sa; try destruct sb; simpl;
    try apply is_finite_build_nan; reflexivity.
Qed.

Lemma fexact_value : forall x, is_finite 53 1024 x = true -> F2R (fexact x) = B2R 53 1024 x.
Proof. intros [s|s|s pl H|s mx ex H] F; try discriminate; simpl; [ apply F2R_0 | reflexivity ]. Qed.

Lemma xv_fin : forall x r, is_nan 53 1024 x = false -> xv64 x = XFin r ->
  is_finite 53 1024 x = true /\ B2R 53 1024 x = r.
Proof.
  intros [s|[|]|s pl H|s mx ex H] r N E; try discriminate; simpl in E; injection E; intros; subst; easy.
Qed.

(* Where the operands are single finite values, the step's exact value. *)
Lemma exact_step_sound : forall (op : float radix2 -> float radix2 -> float radix2) (rop : R -> R -> R),
  (forall f g, F2R (op f g) = rop (F2R f) (F2R g)) ->
  forall a b I J f, in_ival a I -> in_ival b J -> exact_step op I J = Some f ->
  is_finite 53 1024 a && is_finite 53 1024 b = true /\ F2R f = rop (B2R 53 1024 a) (B2R 53 1024 b).
Proof.
  intros op rop Hop a b [|al ah] [|bl bh] f Ha Hb E; try discriminate. unfold exact_step in E.
  destruct (is_finite 53 1024 al && is_finite 53 1024 bl && point al ah && point bl bh) eqn:C; [ | discriminate ].
  injection E; intros; subst.
  apply andb_prop in C as [C Pb]. apply andb_prop in C as [C Pa]. apply andb_prop in C as [Fal Fbl].
  assert (Na : numbers al ah = true).
  { unfold point in Pa. apply andb_prop in Pa as [P _]. destruct (fleb_numbers _ _ P) as [N1 N2].
    unfold numbers. now rewrite N1, N2. }
  assert (Nb : numbers bl bh = true).
  { unfold point in Pb. apply andb_prop in Pb as [P _]. destruct (fleb_numbers _ _ P) as [N1 N2].
    unfold numbers. now rewrite N1, N2. }
  assert (Va := in_point a al ah Ha Na Pa). assert (Vb := in_point b bl bh Hb Nb Pb).
  rewrite (xv_finite _ _ _ Fal) in Va. rewrite (xv_finite _ _ _ Fbl) in Vb.
  destruct (xv_fin a _ (proj1 Ha) Va) as [Fa Ra]. destruct (xv_fin b _ (proj1 Hb) Vb) as [Fb Rb].
  rewrite Fa, Fb, Ra, Rb, Hop, (fexact_value _ Fal), (fexact_value _ Fbl). easy.
Qed.

Lemma fplus_sound : forall e m a b I J K, in_ival a I -> in_ival b J ->
  iflush e (Fplus (beta := radix2)) (idaz e I) (idaz e J) (iplus m (idaz e I) (idaz e J)) = Some K ->
  in_ival (fplus e m a b) K.
Proof.
  intros e m a b I J K Ha Hb E.
  destruct (iplus m (idaz e I) (idaz e J)) as [K'|] eqn:E'; [ | discriminate ].
  assert (Ha' := idaz_sound e a I Ha). assert (Hb' := idaz_sound e b J Hb).
  assert (Hv := iplus_sound m _ _ _ _ _ Ha' Hb' E').
  unfold fplus. cbv zeta.
  apply (iflush_sound e m _ _ _ (Fplus (beta := radix2)) (idaz e I) (idaz e J) K' K);
    [ | apply b64_plus_not_finite | | exact Hv | exact E ].
  - intros F. apply andb_prop in F. destruct F as [Fa Fb].
    assert (Na : is_nan 53 1024 (daz64 e a) = false) by (destruct (daz64 e a); easy).
    assert (Nb : is_nan 53 1024 (daz64 e b) = false) by (destruct (daz64 e b); easy).
    generalize (b64_plus_agrees m _ _ Na Nb). now rewrite (xv_finite _ _ _ Fa), (xv_finite _ _ _ Fb).
  - intros f X. exact (exact_step_sound _ Rplus (@F2R_plus radix2) _ _ _ _ f Ha' Hb' X).
Qed.

Lemma fmult_sound : forall e m a b I J K, in_ival a I -> in_ival b J ->
  iflush e (Fmult (beta := radix2)) (idaz e I) (idaz e J) (imult m (idaz e I) (idaz e J)) = Some K ->
  in_ival (fmult e m a b) K.
Proof.
  intros e m a b I J K Ha Hb E.
  destruct (imult m (idaz e I) (idaz e J)) as [K'|] eqn:E'; [ | discriminate ].
  assert (Ha' := idaz_sound e a I Ha). assert (Hb' := idaz_sound e b J Hb).
  assert (Hv := imult_sound m _ _ _ _ _ Ha' Hb' E').
  unfold fmult. cbv zeta.
  apply (iflush_sound e m _ _ _ (Fmult (beta := radix2)) (idaz e I) (idaz e J) K' K);
    [ | apply b64_mult_not_finite | | exact Hv | exact E ].
  - intros F. apply andb_prop in F. destruct F as [Fa Fb].
    assert (Na : is_nan 53 1024 (daz64 e a) = false) by (destruct (daz64 e a); easy).
    assert (Nb : is_nan 53 1024 (daz64 e b) = false) by (destruct (daz64 e b); easy).
    generalize (b64_mult_agrees m _ _ Na Nb). now rewrite (xv_finite _ _ _ Fa), (xv_finite _ _ _ Fb).
  - intros f X. exact (exact_step_sound _ Rmult (@F2R_mult radix2) _ _ _ _ f Ha' Hb' X).
Qed.

Lemma flushed_sound : forall e m, sound (flushed e m).
Proof. intros e m. split; [ apply fplus_sound | apply fmult_sound ]. Qed.

(* The conversion: a claim's enclosure beyond 2^-126, where neither DAZ
   nor FTZ applies, gives the claim as without flushing. *)
Definition min_normal32 : binary64 := B754_finite 53 1024 false 4503599627370496 (-178) eq_refl. (* 2^-126 *)
Definition neg_min_normal32 : binary64 := B754_finite 53 1024 true 4503599627370496 (-178) eq_refl.

Definition gives_in conv (e : environment) m (I : ival) (c : claim) : bool :=
  match I with
  | IRange lo hi => negb (fleb lo min_normal32) || negb (fleb neg_min_normal32 hi)
  | INaN => true
  end && gives conv m I c.

Lemma min_normal32_value : B2R 53 1024 min_normal32 = bpow radix2 (-126).
Proof.
  change (B2R 53 1024 min_normal32) with (F2R (Float radix2 (Zpower radix2 52) (-178))).
  unfold F2R. cbn [Fnum Fexp]. rewrite IZR_Zpower by lia. rewrite <- bpow_plus. reflexivity.
Qed.

Lemma neg_min_normal32_value : B2R 53 1024 neg_min_normal32 = - bpow radix2 (-126).
Proof.
  change (B2R 53 1024 neg_min_normal32) with (F2R (Float radix2 (- Zpower radix2 52) (-178))).
  rewrite F2R_Zopp. f_equal. exact min_normal32_value.
Qed.

Lemma gives_in_sound : forall conv e m I c x, conv_spec conv -> gives_in conv e m I c = true -> in_ival x I ->
  holds c (fconv conv e m x).
Proof.
  intros conv e m I c x Hc G Hx. unfold gives_in in G. apply andb_prop in G. destruct G as [C G].
  assert (Same : fconv conv e m x = conv m x).
  { destruct I as [|lo hi].
    - simpl in Hx. unfold fconv, daz64, subnormal. cbv zeta.
      destruct x as [s|s|s pl Hp|s mx ex H]; try discriminate; rewrite ?andb_false_r; reflexivity.
    - (* x beyond 2^-126: not subnormal, and not tiny in binary32 *)
      assert (Gl := G). unfold gives in Gl. destruct c as [|w]; [ discriminate | ].
      apply andb_prop in Gl as [Gl _]. apply andb_prop in Gl as [Gl _]. apply andb_prop in Gl as [Hn _].
      destruct (in_range_numbers x lo hi Hx Hn) as [Nl [Nh Nx]]. destruct Hx as [_ [H1 H2]].
      destruct (is_finite 53 1024 x) eqn:Fx.
      2: { unfold fconv, daz64, subnormal. cbv zeta.
           destruct x as [s|s|s pl Hp|s mx ex H]; try discriminate; rewrite ?andb_false_r; simpl; reflexivity. }
      rewrite (xv_finite _ _ x Fx) in H1, H2.
      assert (Big : bpow radix2 (-126) <= Rabs (B2R 53 1024 x)).
      { generalize (bpow_gt_0 radix2 (-126)). intros P.
        apply orb_prop in C. destruct C as [C|C]; apply negb_true_iff in C.
        - destruct (Rle_or_lt (B2R 53 1024 x) (B2R 53 1024 min_normal32)) as [L|L].
          + exfalso. assert (X := xle_trans _ _ _ H1 (L : xle (XFin _) (XFin _))).
            rewrite <- (xv_finite _ _ min_normal32 eq_refl) in X.
            apply fleb_xle in X; [ congruence | exact Nl | reflexivity ].
          + rewrite min_normal32_value in L. rewrite Rabs_pos_eq; lra.
        - destruct (Rle_or_lt (B2R 53 1024 neg_min_normal32) (B2R 53 1024 x)) as [L|L].
          + exfalso. assert (X := xle_trans _ _ _ (L : xle (XFin _) (XFin _)) H2).
            rewrite <- (xv_finite _ _ neg_min_normal32 eq_refl) in X.
            apply fleb_xle in X; [ congruence | reflexivity | exact Nh ].
          + rewrite neg_min_normal32_value in L. rewrite Rabs_left1; lra. }
      assert (Ns : subnormal x = false).
      { destruct (subnormal x) eqn:S; [ exfalso | reflexivity ].
        destruct (subnormal_true x S) as [_ [_ B]]. apply Rabs_lt in B.
        generalize (bpow_le radix2 (-1022) (-126) ltac:(lia)). lra. }
      unfold fconv, daz64. rewrite Ns, andb_false_r. cbv zeta.
      rewrite (tiny_large _ 24 (-126) m _ prec24 Big), andb_false_r. reflexivity. }
  rewrite Same. now apply (gives_sound conv m I c x).
Qed.

(* x2 = x * x, for x and for |x|: the same value. *)
Definition fabs64 (x : binary64) : binary64 :=
  match x with
  | B754_finite _ _ _ mx ex H => B754_finite 53 1024 false mx ex H
  | B754_zero _ _ _ => B754_zero 53 1024 false
  | B754_infinity _ _ _ => B754_infinity 53 1024 false
  | _ => x
  end.

Lemma fabs64_value : forall x, is_finite 53 1024 x = true ->
  is_finite 53 1024 (fabs64 x) = true /\ B2R 53 1024 (fabs64 x) = Rabs (B2R 53 1024 x).
Proof.
  intros [s|s|s pl Hp|s mx ex H] F; try discriminate; split; try reflexivity; simpl.
  - now rewrite Rabs_R0.
  - rewrite F2R_cond_Zopp, abs_cond_Ropp, Rabs_pos_eq; [ reflexivity | now apply F2R_ge_0 ].
Qed.

Lemma subnormal_iff : forall x, is_finite 53 1024 x = true ->
  (subnormal x = true <-> B2R 53 1024 x <> 0 /\ Rabs (B2R 53 1024 x) < T64).
Proof.
  intros x F. split.
  - intros S. destruct (subnormal_true x S) as [_ [Z B]]. split; [ exact Z | now apply Rabs_lt ].
  - intros [Z B]. destruct (subnormal x) eqn:S; [ reflexivity | ].
    destruct (subnormal_false x F S); lra.
Qed.

Lemma daz64_value : forall e x, is_finite 53 1024 x = true ->
  is_finite 53 1024 (daz64 e x) = true /\
  B2R 53 1024 (daz64 e x) = if daz e && subnormal x then 0 else B2R 53 1024 x.
Proof.
  intros e x F. unfold daz64. destruct (daz e && subnormal x); split; easy.
Qed.

Lemma fmult_square_abs : forall e m x, is_finite 53 1024 x = true ->
  is_nan 53 1024 (fmult e m x x) = is_nan 53 1024 (fmult e m (fabs64 x) (fabs64 x)) /\
  xv64 (fmult e m x x) = xv64 (fmult e m (fabs64 x) (fabs64 x)).
Proof.
  intros e m x F. destruct (fabs64_value x F) as [Fa Va].
  assert (Sa : subnormal (fabs64 x) = subnormal x).
  { apply eq_true_iff_eq. rewrite (subnormal_iff _ Fa), (subnormal_iff _ F), Va, Rabs_Rabsolu.
    split; intros [Z B]; split; auto.
    - intros E. apply Z. rewrite E. apply Rabs_R0.
    - now apply Rabs_no_R0. }
  destruct (daz64_value e x F) as [Fd Vd]. destruct (daz64_value e (fabs64 x) Fa) as [Fd' Vd'].
  rewrite Sa, Va in Vd'.
  assert (P : B2R 53 1024 (daz64 e x) * B2R 53 1024 (daz64 e x) =
              B2R 53 1024 (daz64 e (fabs64 x)) * B2R 53 1024 (daz64 e (fabs64 x))).
  { rewrite Vd, Vd'. destruct (daz e && subnormal x); [ ring | ].
    rewrite <- Rabs_mult, Rabs_pos_eq; [ reflexivity | nra ]. }
  unfold fmult. cbv zeta. rewrite Fd, Fd'. simpl andb. rewrite <- P. unfold flushed_result.
  destruct (ftz e && tiny (after_rounding e) 53 (-1022) m _); [ easy | ].
  assert (N : is_nan 53 1024 (daz64 e x) = false) by (destruct (daz64 e x); easy).
  assert (N' : is_nan 53 1024 (daz64 e (fabs64 x)) = false) by (destruct (daz64 e (fabs64 x)); easy).
  generalize (b64_mult_agrees m _ _ N N) (b64_mult_agrees m _ _ N' N').
  rewrite (xv_finite _ _ _ Fd), (xv_finite _ _ _ Fd'). simpl. rewrite <- P.
  intros [N1 V1] [N2 V2]. split; congruence.
Qed.

(* The claim for every x with first <= |x| <= last in environment e: x2
   lies in the flushed square of [first, last], which the bisection
   splits. *)
Definition flushed_range_check conv e m prog consts (first last : binary64) c : bool :=
  is_finite 53 1024 first && is_finite 53 1024 last && numbers_list consts &&
  match aimult (flushed e m) (IRange first last) (IRange first last) with
  | Some (IRange lo hi) => bisect (flushed e m) prog consts (fun I => gives_in conv e m I c) fuel lo hi
  | _ => false
  end.

Theorem flushed_range_sound : forall (conv : mode -> binary64 -> binary32)
  (evaluation : environment -> mode -> binary64 -> binary64) prog consts, conv_spec conv ->
  (forall e m x, evaluation e m x = run (flushed e m) prog (fmult e m x x :: consts) zero) ->
  forall e m first last c, flushed_range_check conv e m prog consts first last c = true ->
  forall x, is_finite 53 1024 x = true ->
  B2R 53 1024 first <= Rabs (B2R 53 1024 x) <= B2R 53 1024 last ->
  holds c (fconv conv e m (evaluation e m x)).
Proof.
  intros conv evaluation prog consts Hc He e m first last c E x Fx Hx.
  unfold flushed_range_check in E.
  apply andb_prop in E. destruct E as [E B]. apply andb_prop in E. destruct E as [E Hk].
  apply andb_prop in E. destruct E as [Ff Fl].
  destruct (aimult (flushed e m) (IRange first last) (IRange first last)) as [[|lo hi]|] eqn:X2;
    try discriminate.
  rewrite He.
  apply (bisect_sound (flushed e m) prog consts (fun I => gives_in conv e m I c)
           (fun v => holds c (fconv conv e m v)) (flushed_sound e m) Hk
           (fun I v G H => gives_in_sound conv e m I c v Hc G H) fuel lo hi B).
  destruct (fabs64_value x Fx) as [Fa Va].
  assert (Ha : in_ival (fabs64 x) (IRange first last)).
  { split; [ now destruct (fabs64 x) | ].
    rewrite (xv_finite _ _ _ Fa), (xv_finite _ _ _ Ff), (xv_finite _ _ _ Fl), Va. simpl. lra. }
  destruct (fmult_sound e m _ _ _ _ _ Ha Ha X2) as [Ns [S1 S2]].
  destruct (fmult_square_abs e m x Fx) as [N V].
  split; [ congruence | rewrite V; now split ].
Qed.

(* Two arithmetics with the same operations run a program alike. *)
Lemma run_ext : forall A B, (forall a b, aplus A a b = aplus B a b) -> (forall a b, amult A a b = amult B a b) ->
  forall prog env last, run A prog env last = run B prog env last.
Proof.
  intros A B Hp Hm prog. induction prog as [|o p IH]; intros env last; simpl; [ reflexivity | ].
  assert (E : exec A o env = exec B o env) by (destruct o; simpl; auto).
  rewrite E. apply IH.
Qed.
